// What the program's two date boxes share of reading what reaches them: the masked date box
// (datebox.h) and the search range's date edit (wholedateedit.h) read a typed digit, a paste key,
// a text pasted, dropped or committed by an input method, and route the context menu's paste the
// same way.
#pragma once

#include <QClipboard>
#include <QString>
#include <QStringList>
#include <functional>

class QKeyEvent;
class QLineEdit;
class QObject;
class QPoint;

namespace dateBox::typing {

// The eight digits of a whole date, yyyymmdd.
constexpr int kPlaces = 8;

// 0-9 for a digit of any width (an input method's full-width ones), -1 for anything else.
int digitOf(QChar c);

// What a text brought to a date box (pasted, dropped, committed) says: the date's digits by
// its parts, or a word on what it is not.
struct DateText {
    QStringList parts; // digit runs as the text separates them; one run when unseparated
    QString refused;   // the word saying why nothing was taken; "" when read
};

bool isDateSeparator(QChar c);
DateText readDateText(const QString& text);

bool isModifierKey(int key);
// The digit a key press types, or -1 (a press with Ctrl or Alt is a shortcut, not typing).
int typedDigit(const QKeyEvent* press);
bool isPasteKey(const QKeyEvent* press);
QString clipboardText(QClipboard::Mode mode);

QString twoDigits(const QString& part);
// The date code a text's parts spell: the year's four digits, the month and the day padded.
QString codeOfParts(const QStringList& parts);

// Tells after the event at hand is done, once the focus has settled where it went.
void sayLater(QObject* context, const QString& text);
// Routes a paste by the context menu through take() rather than the line edit's own paste.
void popupMenu(QLineEdit* edit, const QPoint& at, QObject* context, const std::function<void()>& take);

} // namespace dateBox::typing
