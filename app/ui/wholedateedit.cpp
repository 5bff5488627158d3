#include "app/ui/wholedateedit.h"

#include "app/core/modcommon.h"
#include "app/ui/datetyping.h"

#include <QDateEdit>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QPointer>
#include <QSignalBlocker>

namespace dateBox {

namespace {

using namespace typing;

// Digits typed so far in a date's shape: "2025", "2025-02", "2025-02-30".
QString shapedAsDate(const QString& digits) {
    QString shown = digits.left(4);
    if (digits.size() > 4) shown += QLatin1Char('-') + digits.mid(4, 2);
    if (digits.size() > 6) shown += QLatin1Char('-') + digits.mid(6, 2);
    return shown;
}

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
        const QString shown = shapedAsDate(m_typed);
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

void takeWholeDates(QDateEdit* box) {
    if (!box || box->findChild<QObject*>(QStringLiteral("qvWholeDate"), Qt::FindDirectChildrenOnly)) return;
    new WholeDateTyping(box);
}

QString notADateMessage(const QString& typed) {
    return QStringLiteral("“%1”不是日期，请输入完整的年月日，如 20250101。").arg(shapedAsDate(typed));
}

} // namespace dateBox
