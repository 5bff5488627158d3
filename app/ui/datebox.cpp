#include "app/ui/datebox.h"

#include "app/core/modcommon.h"

#include <QAbstractSpinBox>
#include <QCoreApplication>
#include <QDateEdit>
#include <QFocusEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QTimer>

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

// The digits an input method commits, as ASCII; "" when it commits anything else.
QString committedDigits(const QString& text) {
    QString digits;
    for (QChar c : text) {
        const int d = digitOf(c);
        if (d < 0) return QString();
        digits += QChar(u'0' + d);
    }
    return digits;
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

// Makes one masked line edit a date box.
class Keeper : public QObject {
public:
    Keeper(QLineEdit* box, OnLeave onLeave) : QObject(box), m_box(box), m_onLeave(onLeave) {
        setObjectName(QStringLiteral("qvDateBox"));
        box->setInputMask(QStringLiteral("0000-00-00; "));
        box->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched != m_box) return false;
        switch (event->type()) {
        case QEvent::KeyPress: {
            auto* press = static_cast<QKeyEvent*>(event);
            const int digit = typedDigit(press);
            if (digit >= 0 && !m_box->isReadOnly()) {
                type(digit);
                return true;
            }
            if (!isModifierKey(press->key())) endRun();
            return false;
        }
        case QEvent::InputMethod: {
            auto* input = static_cast<QInputMethodEvent*>(event);
            const QString digits = committedDigits(input->commitString());
            if (digits.isEmpty() || m_box->isReadOnly() || !input->preeditString().isEmpty()) return false;
            for (QChar c : digits)
                type(c.digitValue());
            input->accept();
            return true;
        }
        case QEvent::MouseButtonPress:
            endRun();
            return false;
        case QEvent::MouseButtonRelease:
            endRun();
            // Past the last digit the caret goes to the first empty place: digits typed then
            // fill the date from where it stops, never from a place after a gap.
            if (!m_box->isReadOnly() && !m_box->hasSelectedText()) {
                const int firstEmpty = int(placesOf(m_box).indexOf(kBlank));
                if (firstEmpty >= 0 && placeAtCaret(m_box->cursorPosition()) > firstEmpty)
                    m_box->setCursorPosition(kPlaceAt[firstEmpty]);
            }
            return false;
        case QEvent::FocusIn:
        case QEvent::FocusOut:
            endRun();
            if (event->type() == QEvent::FocusOut && m_onLeave == OnLeave::Normalize && !m_box->isReadOnly())
                normalize(m_box);
            return false;
        default:
            return false;
        }
    }

private:
    void endRun() { m_runStart = -1; }

    // One digit typed: over the places from where the run began; a run too long for the places
    // left is the date typed whole, from the first place.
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
        }
        if (m_run.size() >= kPlaces) return;
        m_run += QChar(u'0' + digit);
        QString places;
        int caretPlace = 0;
        if (m_runStart + m_run.size() <= kPlaces) {
            places = m_base;
            places.replace(m_runStart, m_run.size(), m_run);
            caretPlace = m_runStart + int(m_run.size());
        } else {
            places = m_run + QString(kPlaces - m_run.size(), kBlank);
            caretPlace = int(m_run.size());
        }
        m_box->setText(shownOf(places));
        m_box->setCursorPosition(caretAfter(caretPlace));
    }

    QLineEdit* m_box;
    OnLeave m_onLeave;
    // The run of digits typed since the last click, focus change or other key: where it began,
    // the places as they were then, and the digits.
    int m_runStart = -1;
    QString m_base;
    QString m_run;
};

// Makes one date edit take a date typed whole.
class WholeDateTyping : public QObject {
public:
    explicit WholeDateTyping(QDateEdit* box) : QObject(box), m_box(box) {
        setObjectName(QStringLiteral("qvWholeDate"));
        m_edit = box->findChild<QLineEdit*>();
        box->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched != m_box || !m_edit) return false;
        switch (event->type()) {
        case QEvent::KeyPress: {
            auto* press = static_cast<QKeyEvent*>(event);
            const int digit = typedDigit(press);
            if (digit >= 0 && !m_box->isReadOnly()) {
                type(QChar(u'0' + digit));
                return true;
            }
            if (m_typed.isEmpty() || isModifierKey(press->key())) return false;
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
                // Digits short of a date are no date: the box stays, for the rest to be typed.
                refuse();
                return true;
            default:
                abandon();
                return false;
            }
        }
        case QEvent::InputMethod: {
            auto* input = static_cast<QInputMethodEvent*>(event);
            const QString digits = committedDigits(input->commitString());
            if (digits.isEmpty() || m_box->isReadOnly() || !input->preeditString().isEmpty()) return false;
            for (QChar c : digits)
                type(c);
            input->accept();
            return true;
        }
        case QEvent::MouseButtonPress:
            abandon();
            return false;
        case QEvent::FocusOut:
            if (!m_typed.isEmpty()) {
                // Told once the focus has settled where it went.
                const QString typed = m_typed;
                abandon();
                QTimer::singleShot(0, this, [typed] { modCommon::msgWarning(notADateMessage(typed)); });
            }
            return false;
        default:
            return false;
        }
    }

private:
    void type(QChar digit) {
        if (m_typed.size() >= kPlaces) return;
        m_typed += digit;
        if (m_typed.size() < kPlaces) {
            showTyped();
            return;
        }
        const QDate date = QDate::fromString(m_typed, QStringLiteral("yyyyMMdd"));
        if (!date.isValid() || date < m_box->minimumDate() || date > m_box->maximumDate()) {
            refuse();
            return;
        }
        m_typed.clear();
        m_box->setDate(date);
        showDate();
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
    // The digits typed since the box got the focus, or since the last date taken.
    QString m_typed;
};

QString twoDigits(const QString& part) {
    return part.size() == 1 ? QLatin1Char('0') + part : part;
}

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
