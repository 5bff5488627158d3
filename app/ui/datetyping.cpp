/*
 * Provides what both date boxes share when reading input: it recognises digits and separators,
 * splits a pasted or committed text into date parts or a refusal message, classifies key presses,
 * builds a date code from parts, shows warnings after the current event, and reroutes the standard
 * menu's paste. readDateText and codeOfParts work as a pair: the parts the first returns are what
 * the second turns into a code.
 */
#include "app/ui/datetyping.h"

#include "app/core/modcommon.h"

#include <QAction>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QTimer>
#include <algorithm>

namespace dateBox::typing {

// Both tests are needed: a superscript digit has a digit value but is no decimal digit, so it
// gives -1.
int digitOf(QChar c) {
    const int d = c.digitValue();
    return c.isDigit() && d >= 0 && d <= 9 ? d : -1;
}

bool isDateSeparator(QChar c) {
    return c == QLatin1Char(' ') || c == QLatin1Char('-') || c == QLatin1Char('/') || c == QLatin1Char('.') ||
           c == QChar(u'年') || c == QChar(u'月') || c == QChar(u'日');
}

DateText readDateText(const QString& text) {
    DateText read;
    // Width is folded first, so full-width digits and separators read as ASCII ones below.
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
    // For example, "2025/3/1" gives parts 2025, 3, 1 and is well split, while "25/3/1" is refused
    // because a separated date must begin with a four-digit year.
    const bool separated = read.parts.size() > 1;
    const bool wellSplit =
        read.parts.size() <= 3 && (!separated || read.parts.at(0).size() == 4) &&
        std::all_of(read.parts.begin() + 1, read.parts.end(), [](const QString& p) { return p.size() <= 2; });
    // A single unseparated run longer than eight digits, such as "202503011", cannot fit the
    // places and is refused.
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

int typedDigit(const QKeyEvent* press) {
    // Shift is allowed through, since on some layouts it is what types a digit.
    if (press->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) return -1;
    const QString text = press->text();
    return text.size() == 1 ? digitOf(text.at(0)) : -1;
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

// A lone run is already a code: "202503" stays as it is, while parts 2025, 3, 1 give "20250301".
QString codeOfParts(const QStringList& parts) {
    if (parts.size() == 1) return parts.at(0);
    QString code = parts.at(0);
    for (qsizetype i = 1; i < parts.size(); ++i)
        code += twoDigits(parts.at(i));
    return code;
}

void sayLater(QObject* context, const QString& text) {
    // The context object bounds the timer, so the warning is dropped if the box goes away first.
    QTimer::singleShot(0, context, [text] { modCommon::msgWarning(text); });
}

void popupMenu(QLineEdit* edit, const QPoint& at, QObject* context, const std::function<void()>& take) {
    QMenu* menu = edit->createStandardContextMenu();
    // The paste action is found by its object name or its translated label; every slot on it is
    // replaced by take.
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

} // namespace dateBox::typing
