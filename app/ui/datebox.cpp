#include "app/ui/datebox.h"

#include "app/core/modcommon.h"

#include <QAbstractSpinBox>
#include <QClipboard>
#include <QCoreApplication>
#include <QDateEdit>
#include <QFocusEvent>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPointer>
#include <QTimer>
#include <algorithm>
#include <functional>

namespace dateBox {

namespace {

// The mask's eight digit places, by their position in the shown text.
constexpr int kPlaces = 8;
constexpr int kPlaceAt[kPlaces] = {0, 1, 2, 3, 5, 6, 8, 9};
const QChar kBlank = QLatin1Char(' ');

// 0-9 for a digit of any width (an input method's full-width ones), -1 for anything else.
int digitOf(QChar c) {
    const int d = c.digitValue();
    return c.isDigit() && d >= 0 && d <= 9 ? d : -1;
}

// What a text brought to a date box (pasted, dropped, committed) says: the date's digits by
// its parts, or a word on what it is not.
struct DateText {
    QStringList parts; // digit runs as the text separates them; one run when unseparated
    QString refused;   // the word saying why nothing was taken; "" when read
};

bool isDateSeparator(QChar c) {
    return c == QLatin1Char(' ') || c == QLatin1Char('-') || c == QLatin1Char('/') || c == QLatin1Char('.') ||
           c == QChar(u'年') || c == QChar(u'月') || c == QChar(u'日');
}

DateText readDateText(const QString& text) {
    DateText read;
    const QString folded = modCommon::oneLineText(modCommon::foldWidth(text)).trimmed();
    QString part;
    for (QChar c : folded) {
        if (c.isDigit()) {
            part += c;
        } else if (isDateSeparator(c)) {
            if (!part.isEmpty()) read.parts << part;
            part.clear();
        } else {
            read.refused = QStringLiteral("“%1”不是日期，未收下。请给出年月日的数字，如 2025-03-01 或 20250301。")
                               .arg(folded.left(40));
            read.parts.clear();
            return read;
        }
    }
    if (!part.isEmpty()) read.parts << part;
    const bool separated = read.parts.size() > 1;
    const bool wellSplit =
        read.parts.size() <= 3 && (!separated || read.parts.at(0).size() == 4) &&
        std::all_of(read.parts.begin() + 1, read.parts.end(), [](const QString& p) { return p.size() <= 2; });
    if (!wellSplit || (!separated && !read.parts.isEmpty() && read.parts.at(0).size() > kPlaces)) {
        read.refused = QStringLiteral("“%1”不是日期，未收下。请给出年月日的数字，如 2025-03-01 或 20250301。")
                           .arg(folded.left(40));
        read.parts.clear();
    }
    return read;
}

bool isModifierKey(int key) {
    return key == Qt::Key_Shift || key == Qt::Key_Control || key == Qt::Key_Alt || key == Qt::Key_Meta ||
           key == Qt::Key_AltGr || key == Qt::Key_CapsLock || key == Qt::Key_NumLock;
}

// The digit a key press types, or -1 (a press with Ctrl or Alt is a shortcut, not typing).
int typedDigit(const QKeyEvent* press) {
    if (press->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) return -1;
    const QString text = press->text();
    return text.size() == 1 ? digitOf(text.at(0)) : -1;
}

// The places as the box shows them: a digit or a blank each.
QString placesOf(const QLineEdit* box) {
    const QString shown = box->displayText();
    QString places(kPlaces, kBlank);
    for (int i = 0; i < kPlaces; ++i)
        if (kPlaceAt[i] < shown.size() && digitOf(shown.at(kPlaceAt[i])) >= 0) places[i] = shown.at(kPlaceAt[i]);
    return places;
}

QString shownOf(const QString& places) {
    return places.left(4) + QLatin1Char('-') + places.mid(4, 2) + QLatin1Char('-') + places.mid(6, 2);
}

// The place a caret at this text position types into next.
int placeAtCaret(int position) {
    int place = 0;
    while (place < kPlaces && kPlaceAt[place] < position)
        ++place;
    return place;
}

int caretAfter(int place) {
    return place >= kPlaces ? kPlaceAt[kPlaces - 1] + 1 : kPlaceAt[place];
}

bool isPasteKey(const QKeyEvent* press) {
    return press->matches(QKeySequence::Paste) ||
           (press->key() == Qt::Key_Insert && press->modifiers() == Qt::ShiftModifier);
}

QString clipboardText(QClipboard::Mode mode) {
    return QGuiApplication::clipboard()->text(mode);
}

QString twoDigits(const QString& part) {
    return part.size() == 1 ? QLatin1Char('0') + part : part;
}

// The date code a text's parts spell: the year's four digits, the month and the day padded.
QString codeOfParts(const QStringList& parts) {
    if (parts.size() == 1) return parts.at(0);
    QString code = parts.at(0);
    for (qsizetype i = 1; i < parts.size(); ++i)
        code += twoDigits(parts.at(i));
    return code;
}

// Tells after the event at hand is done, once the focus has settled where it went.
void sayLater(QObject* context, const QString& text) {
    QTimer::singleShot(0, context, [text] { modCommon::msgWarning(text); });
}

// Routes a paste by the context menu through take() rather than the line edit's own paste.
void popupMenu(QLineEdit* edit, const QPoint& at, QObject* context, const std::function<void()>& take) {
    QMenu* menu = edit->createStandardContextMenu();
    for (QAction* action : menu->actions()) {
        const QString pasteText = QCoreApplication::translate("QLineEdit", "&Paste");
        if (action->objectName() != QLatin1String("edit-paste") && !action->text().startsWith(pasteText)) continue;
        action->setObjectName(QStringLiteral("edit-paste"));
        QObject::disconnect(action, &QAction::triggered, nullptr, nullptr);
        QObject::connect(action, &QAction::triggered, context, take);
    }
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(at);
}

// Makes one masked line edit a date box. Every way text arrives (keys, an input method, a paste
// by key, menu or middle button, a drop) ends in type() for a digit typed or arrive() for a text.
class Keeper : public QObject {
public:
    Keeper(QLineEdit* box, OnLeave onLeave) : QObject(box), m_box(box), m_onLeave(onLeave) {
        setObjectName(QStringLiteral("qvDateBox"));
        box->setInputMask(QStringLiteral("0000-00-00; "));
        box->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // A box being destroyed still hands its last events (the focus it gives up) to its
        // filters, when it is a line edit no more: nothing of it may be asked then.
        if (watched != m_box || !qobject_cast<QLineEdit*>(watched)) return false;
        const bool editable = !m_box->isReadOnly() && m_box->isEnabled();
        switch (event->type()) {
        case QEvent::KeyPress: {
            auto* press = static_cast<QKeyEvent*>(event);
            if (editable && isPasteKey(press)) {
                arriveAtCaret(clipboardText(QClipboard::Clipboard));
                return true;
            }
            const int digit = typedDigit(press);
            if (digit >= 0 && editable) {
                type(digit);
                return true;
            }
            if (editable && typedSeparator(press)) {
                toNextPart();
                return true;
            }
            if (!isModifierKey(press->key())) endRun();
            return false;
        }
        case QEvent::InputMethod: {
            auto* input = static_cast<QInputMethodEvent*>(event);
            const QString commit = input->commitString();
            if (!editable || commit.isEmpty() || !input->preeditString().isEmpty()) return false;
            if (commit.size() == 1 && digitOf(commit.at(0)) >= 0) {
                type(digitOf(commit.at(0)));
            } else if (commit.size() == 1 && isDateSeparator(modCommon::foldWidth(commit).at(0))) {
                toNextPart();
            } else {
                arriveAtCaret(commit);
            }
            input->accept();
            return true;
        }
        case QEvent::Drop: {
            auto* drop = static_cast<QDropEvent*>(event);
            if (!editable || !drop->mimeData()->hasText()) return false;
            m_box->setFocus(Qt::OtherFocusReason);
            m_box->deselect();
            m_box->setCursorPosition(m_box->cursorPositionAt(drop->position().toPoint()));
            arriveAtCaret(drop->mimeData()->text());
            // Copied, never moved: a drag out of the box itself leaves its text where it was.
            drop->setDropAction(Qt::CopyAction);
            drop->accept();
            return true;
        }
        case QEvent::ContextMenu:
            if (!editable) return false;
            endRun();
            popupMenu(m_box, static_cast<QContextMenuEvent*>(event)->globalPos(), this,
                      [this] { arriveAtCaret(clipboardText(QClipboard::Clipboard)); });
            return true;
        case QEvent::MouseButtonPress:
            endRun();
            return static_cast<QMouseEvent*>(event)->button() == Qt::MiddleButton;
        case QEvent::MouseButtonRelease: {
            endRun();
            auto* mouse = static_cast<QMouseEvent*>(event);
            if (mouse->button() == Qt::MiddleButton) {
                if (editable && QGuiApplication::clipboard()->supportsSelection()) {
                    m_box->setFocus(Qt::MouseFocusReason);
                    m_box->deselect();
                    m_box->setCursorPosition(m_box->cursorPositionAt(mouse->position().toPoint()));
                    arriveAtCaret(clipboardText(QClipboard::Selection));
                }
                return true;
            }
            // Past the last digit the caret goes to the first empty place: digits typed then
            // fill the date from where it stops, never from a place after a gap.
            if (editable && !m_box->hasSelectedText()) {
                const int firstEmpty = int(placesOf(m_box).indexOf(kBlank));
                if (firstEmpty >= 0 && placeAtCaret(m_box->cursorPosition()) > firstEmpty)
                    m_box->setCursorPosition(kPlaceAt[firstEmpty]);
            }
            return false;
        }
        case QEvent::FocusIn:
        case QEvent::FocusOut:
            endRun();
            if (event->type() == QEvent::FocusOut && m_onLeave == OnLeave::Normalize && !m_box->isReadOnly())
                normalizeSaying();
            return false;
        default:
            return false;
        }
    }

private:
    static bool typedSeparator(const QKeyEvent* press) {
        if (press->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) return false;
        const QString text = modCommon::foldWidth(press->text());
        return text.size() == 1 && isDateSeparator(text.at(0));
    }

    // A separator typed inside a part closes it: the caret goes to the next part's start. A
    // blank or separator typed at a part's start (a leading blank) changes nothing.
    // A month or day typed with one digit ("2025/3/1") is that month or day.
    void toNextPart() {
        const bool typing = m_runStart >= 0;
        const int runStart = m_runStart;
        const int runEnd = m_runStart + int(m_run.size());
        endRun();
        if (m_box->hasSelectedText()) return;
        if (typing && m_run.size() == 4) {
            // Four digits and a separator are a year, wherever they were typed: a date typed with
            // its separators, the month and day of the old one no part of it.
            m_box->setText(shownOf(m_run + QString(kPlaces - 4, kBlank)));
            m_box->setCursorPosition(caretAfter(4));
            return;
        }
        const int place = placeAtCaret(m_box->cursorPosition());
        if ((place == 5 || place == 7) && typing && runEnd == place && runStart == place - 1) {
            QString places = placesOf(m_box);
            places[place] = places.at(place - 1);
            places[place - 1] = QLatin1Char('0');
            m_box->setText(shownOf(places));
            m_box->setCursorPosition(caretAfter(place + 1));
            return;
        }
        if ((place > 0 && place < 4) || place == 5 || place == 7)
            m_box->setCursorPosition(caretAfter(place < 4 ? 4 : place + 1));
    }

    // Leaving the box makes its digits the date they make. Digits short of a year make none: they
    // are kept for the user to finish and said, never emptied without a word.
    void normalizeSaying() {
        const QString typed = code(m_box);
        if (!typed.isEmpty() && typed.size() < 4) {
            sayLater(this, QStringLiteral("“%1”不是完整的年份，已留在框中。请输入四位年份，如 2025。").arg(typed));
            return;
        }
        normalize(m_box);
    }

    // The run ends; digits it could not place are said, the date before them kept.
    void endRun() {
        m_runStart = -1;
        if (m_over.isEmpty()) return;
        const QString over = m_over;
        m_over.clear();
        const QString kept = read(m_box);
        sayLater(this, QStringLiteral("日期已写满，多出的“%1”未收下，日期仍是 %2。")
                           .arg(over, kept.isEmpty() ? QStringLiteral("空") : kept));
    }

    // A text that arrived at once: a whole date (its year first, with or without separators)
    // replaces the box's date; a part of one (a day, a month, digits short of a year) is typed at
    // the caret as keys would type it; anything else is refused with a word, the box as it was.
    void arriveAtCaret(const QString& text) {
        endRun();
        const DateText given = readDateText(text);
        if (!given.refused.isEmpty()) {
            sayLater(this, given.refused);
            return;
        }
        if (given.parts.isEmpty()) return;
        const QString code = codeOfParts(given.parts);
        const bool whole = given.parts.size() > 1 || code.size() == 4 || code.size() == 6 || code.size() == 8;
        if (!whole) {
            for (QChar c : code)
                type(c.digitValue());
            endRun();
            return;
        }
        m_box->setText(shownOf(code.leftJustified(kPlaces, kBlank)));
        m_box->setCursorPosition(caretAfter(int(code.size())));
    }

    // One digit typed: over the places from where the run began. A run too long for the places
    // left is the date typed whole, from the first place, once it holds a year's four digits;
    // short of that the date typed earlier stays and the digits over are said when the run ends.
    void type(int digit) {
        if (m_runStart < 0) {
            m_base = placesOf(m_box);
            if (m_box->hasSelectedText()) {
                const int from = m_box->selectionStart();
                const int to = from + int(m_box->selectedText().size());
                for (int i = 0; i < kPlaces; ++i)
                    if (kPlaceAt[i] >= from && kPlaceAt[i] < to) m_base[i] = kBlank;
                m_runStart = placeAtCaret(from);
            } else {
                m_runStart = placeAtCaret(m_box->cursorPosition());
                const int firstEmpty = int(m_base.indexOf(kBlank));
                if (firstEmpty >= 0 && m_runStart > firstEmpty) m_runStart = firstEmpty;
            }
            m_run.clear();
            m_over.clear();
        }
        if (m_run.size() >= kPlaces) {
            m_over += QChar(u'0' + digit);
            return;
        }
        m_run += QChar(u'0' + digit);
        const int room = kPlaces - m_runStart;
        QString places = m_base;
        int caretPlace = 0;
        m_over.clear();
        if (m_run.size() <= room) {
            places.replace(m_runStart, m_run.size(), m_run);
            caretPlace = m_runStart + int(m_run.size());
        } else if (m_run.size() >= 4) {
            places = m_run + QString(kPlaces - m_run.size(), kBlank);
            caretPlace = int(m_run.size());
        } else {
            places.replace(m_runStart, room, m_run.left(room));
            caretPlace = kPlaces;
            m_over = m_run.mid(room);
        }
        m_box->setText(shownOf(places));
        m_box->setCursorPosition(caretAfter(caretPlace));
    }

    QLineEdit* m_box;
    OnLeave m_onLeave;
    // The run of digits typed since the last click, focus change or other key: where it began,
    // the places as they were then, the digits, and those the places could not take.
    int m_runStart = -1;
    QString m_base;
    QString m_run;
    QString m_over;
};

// Makes one date edit take a date typed whole, with or without separators, or a part of one typed
// on its own in the part that is current. A paste by key and an input method's text take the same
// path as keys.
class WholeDateTyping : public QObject {
public:
    explicit WholeDateTyping(QDateEdit* box) : QObject(box), m_box(box) {
        setObjectName(QStringLiteral("qvWholeDate"));
        m_edit = box->findChild<QLineEdit*>();
        box->installEventFilter(this);
        // A drop, the middle button and the context menu reach the inner line edit, not the box:
        // only those are taken there (the keys come through the box, which is the edit's focus
        // proxy, and stay with the box's own path).
        if (m_edit) {
            m_edit->installEventFilter(this);
            m_edit->setAcceptDrops(true);
        }
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // As in a date box: a box or an edit being destroyed is asked nothing (not even which it is).
        if (auto* edit = qobject_cast<QLineEdit*>(watched)) return edit == m_edit && editEvent(event);
        if (!qobject_cast<QDateEdit*>(watched)) return false;
        if (watched == m_box && event->type() == QEvent::ContextMenu) return editEvent(event);
        if (watched != m_box || !m_edit) return false;
        const bool editable = !m_box->isReadOnly() && m_box->isEnabled();
        switch (event->type()) {
        case QEvent::KeyPress: {
            auto* press = static_cast<QKeyEvent*>(event);
            if (editable && isPasteKey(press)) {
                arrive(clipboardText(QClipboard::Clipboard));
                return true;
            }
            const int digit = typedDigit(press);
            if (digit >= 0 && editable) {
                type(QChar(u'0' + digit));
                return true;
            }
            if (m_typed.isEmpty() || isModifierKey(press->key())) return false;
            const QString folded = modCommon::foldWidth(press->text());
            if (folded.size() == 1 && isDateSeparator(folded.at(0))) {
                separate();
                return true;
            }
            switch (press->key()) {
            case Qt::Key_Backspace:
                m_typed.chop(1);
                if (m_typed.isEmpty())
                    showDate();
                else
                    showTyped();
                return true;
            case Qt::Key_Escape:
                abandon();
                return true;
            case Qt::Key_Return:
            case Qt::Key_Enter:
            case Qt::Key_Tab:
            case Qt::Key_Backtab:
                // Digits that make no date: the box stays, for the rest to be typed.
                return !finish();
            default:
                if (!takeQuietly()) abandon();
                return false;
            }
        }
        case QEvent::InputMethod: {
            auto* input = static_cast<QInputMethodEvent*>(event);
            const QString commit = input->commitString();
            if (!editable || commit.isEmpty() || !input->preeditString().isEmpty()) return false;
            if (commit.size() == 1 && digitOf(commit.at(0)) >= 0)
                type(QChar(u'0' + digitOf(commit.at(0))));
            else
                arrive(commit);
            input->accept();
            return true;
        }
        case QEvent::MouseButtonPress:
            if (!takeQuietly()) abandon();
            return false;
        case QEvent::FocusOut:
            if (!m_typed.isEmpty() && !takeQuietly()) {
                const QString typed = m_typed;
                abandon();
                sayLater(this, notADateMessage(typed));
            }
            return false;
        default:
            return false;
        }
    }

private:
    // What reaches the inner line edit without passing the box: a drop, a paste by the middle
    // button or by the context menu, each read whole as a paste by key is.
    bool editEvent(QEvent* event) {
        const bool editable = !m_box->isReadOnly() && m_box->isEnabled();
        switch (event->type()) {
        case QEvent::DragEnter:
        case QEvent::DragMove: {
            auto* drag = static_cast<QDropEvent*>(event);
            if (!editable || !drag->mimeData()->hasText()) {
                drag->ignore();
            } else {
                drag->setDropAction(Qt::CopyAction);
                drag->accept();
            }
            return true;
        }
        case QEvent::Drop: {
            auto* drop = static_cast<QDropEvent*>(event);
            if (!editable || !drop->mimeData()->hasText()) return true;
            m_box->setFocus(Qt::OtherFocusReason);
            arrive(drop->mimeData()->text());
            // Copied, never moved: a drag out of the box itself leaves its text where it was.
            drop->setDropAction(Qt::CopyAction);
            drop->accept();
            return true;
        }
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
            return static_cast<QMouseEvent*>(event)->button() == Qt::MiddleButton;
        case QEvent::MouseButtonRelease: {
            auto* mouse = static_cast<QMouseEvent*>(event);
            if (mouse->button() != Qt::MiddleButton) return false;
            if (editable && QGuiApplication::clipboard()->supportsSelection()) {
                m_box->setFocus(Qt::MouseFocusReason);
                arrive(clipboardText(QClipboard::Selection));
            }
            return true;
        }
        case QEvent::ContextMenu:
            if (!editable) return false;
            popupMenu(m_edit, static_cast<QContextMenuEvent*>(event)->globalPos(), this,
                      [this] { arrive(clipboardText(QClipboard::Clipboard)); });
            return true;
        default:
            return false;
        }
    }

    void type(QChar digit) {
        if (m_typed.isEmpty()) {
            m_startSection = startSection();
            m_separated = false;
        }
        if (m_typed.size() >= kPlaces) return;
        m_typed += digit;
        if (m_typed.size() < kPlaces) {
            showTyped();
            return;
        }
        finish();
    }

    // The part the digits typed go to: the one current, unless the whole date is selected.
    QDateTimeEdit::Section startSection() const {
        if (m_edit->hasSelectedText() && m_edit->selectedText().size() >= m_edit->text().size())
            return QDateTimeEdit::YearSection;
        return m_box->currentSection();
    }

    // A separator typed after digits closes the month or the day typed with one digit.
    void separate() {
        m_separated = true;
        if (m_typed.size() == 5 || m_typed.size() == 7) m_typed.insert(m_typed.size() - 1, QLatin1Char('0'));
        if (m_typed.size() >= kPlaces)
            finish();
        else
            showTyped();
    }

    // A text that arrived at once, read as the date boxes read it, then taken as typed.
    void arrive(const QString& text) {
        abandon();
        const DateText given = readDateText(text);
        if (!given.refused.isEmpty()) {
            modCommon::msgWarning(given.refused);
            return;
        }
        if (given.parts.isEmpty()) return;
        m_startSection = startSection();
        m_typed = codeOfParts(given.parts);
        finish();
    }

    // The date the digits typed make: a whole date, or one part of the shown date typed in that
    // part (a year of four digits); an invalid QDate when they make none.
    QDate typedDate() const {
        const QDate shown = m_box->date();
        const int n = int(m_typed.size());
        const int value = m_typed.toInt();
        if (n == kPlaces) return QDate::fromString(m_typed, QStringLiteral("yyyyMMdd"));
        if (n == 4 && m_startSection == QDateTimeEdit::YearSection) return QDate(value, shown.month(), shown.day());
        if (n <= 2 && m_startSection == QDateTimeEdit::DaySection) return QDate(shown.year(), shown.month(), value);
        if (n <= 2 && m_startSection == QDateTimeEdit::MonthSection) return QDate(shown.year(), value, shown.day());
        return QDate();
    }

    bool takeQuietly() {
        if (m_typed.isEmpty()) return true;
        // The last part of a date typed with separators may have one digit ("2025/3/1").
        if (m_separated && (m_typed.size() == 5 || m_typed.size() == 7))
            m_typed.insert(m_typed.size() - 1, QLatin1Char('0'));
        const QDate date = typedDate();
        if (!date.isValid() || date < m_box->minimumDate() || date > m_box->maximumDate()) return false;
        m_typed.clear();
        m_box->setDate(date);
        showDate();
        return true;
    }

    // Takes the digits typed as a date, or refuses them with a word; true when taken.
    bool finish() {
        if (takeQuietly()) return true;
        refuse();
        return false;
    }

    // The digits typed so far, in the box's shape, with nothing of the old date beside them.
    void showTyped() {
        QString shown = m_typed.left(4);
        if (m_typed.size() > 4) shown += QLatin1Char('-') + m_typed.mid(4, 2);
        if (m_typed.size() > 6) shown += QLatin1Char('-') + m_typed.mid(6, 2);
        const QSignalBlocker quiet(m_edit);
        m_edit->setText(shown);
        m_edit->setCursorPosition(int(shown.size()));
    }

    void showDate() {
        const QSignalBlocker quiet(m_edit);
        m_edit->setText(m_box->date().toString(m_box->displayFormat()));
        m_edit->selectAll();
    }

    void abandon() {
        if (m_typed.isEmpty()) return;
        m_typed.clear();
        showDate();
    }

    void refuse() {
        const QString typed = m_typed;
        abandon();
        modCommon::msgWarning(notADateMessage(typed));
        m_box->setFocus();
    }

    QDateEdit* m_box;
    QPointer<QLineEdit> m_edit;
    // The digits typed since the box got the focus, or since the last date taken, and the part
    // that was current when the first came.
    QString m_typed;
    QDateTimeEdit::Section m_startSection = QDateTimeEdit::YearSection;
    bool m_separated = false;
};

} // namespace

void keep(QLineEdit* box, OnLeave onLeave) {
    if (!box || box->findChild<QObject*>(QStringLiteral("qvDateBox"), Qt::FindDirectChildrenOnly)) return;
    new Keeper(box, onLeave);
}

QString code(const QLineEdit* box) {
    const QString shown = box->displayText();
    if (!box->inputMask().isEmpty() && shown.size() == 10) {
        const auto part = [&shown](int at, int length) {
            QString digits = shown.mid(at, length);
            digits.remove(kBlank);
            return digits;
        };
        QString result = part(0, 4);
        const QString month = part(5, 2);
        if (result.size() < 4 || month.isEmpty()) return result;
        result += twoDigits(month);
        const QString day = part(8, 2);
        return day.isEmpty() ? result : result + twoDigits(day);
    }
    QString digits = box->text();
    digits.remove(QLatin1Char('-'));
    digits.remove(kBlank);
    return digits;
}

QString read(const QLineEdit* box) {
    return modCommon::codeToDate(code(box));
}

void normalize(QLineEdit* box) {
    try {
        box->setText(modCommon::codeToDate(modCommon::normalizeDateCode(code(box))));
    } catch (const std::exception&) {
        // The mask admits digits only; what else gets in stays for the user to see.
    }
}

void takeWholeDates(QDateEdit* box) {
    if (!box || box->findChild<QObject*>(QStringLiteral("qvWholeDate"), Qt::FindDirectChildrenOnly)) return;
    new WholeDateTyping(box);
}

QString notADateMessage(const QString& typed) {
    QString shown = typed.left(4);
    if (typed.size() > 4) shown += QLatin1Char('-') + typed.mid(4, 2);
    if (typed.size() > 6) shown += QLatin1Char('-') + typed.mid(6, 2);
    return QStringLiteral("“%1”不是日期，请输入完整的年月日，如 20250101。").arg(shown);
}

} // namespace dateBox
