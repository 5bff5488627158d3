#include "app/ui/datebox.h"

#include "app/core/modcommon.h"
#include "app/ui/datetyping.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMimeData>

namespace dateBox {

namespace {

using namespace typing;

// The mask's eight digit places, by their position in the shown text.
constexpr int kPlaceAt[kPlaces] = {0, 1, 2, 3, 5, 6, 8, 9};
const QChar kBlank = QLatin1Char(' ');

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
        case QEvent::KeyPress:
            return keyPressed(static_cast<QKeyEvent*>(event), editable);
        case QEvent::InputMethod:
            return inputMethod(static_cast<QInputMethodEvent*>(event), editable);
        case QEvent::Drop:
            return dropped(static_cast<QDropEvent*>(event), editable);
        case QEvent::ContextMenu:
            if (!editable) return false;
            endRun();
            popupMenu(m_box, static_cast<QContextMenuEvent*>(event)->globalPos(), this,
                      [this] { arriveAtCaret(clipboardText(QClipboard::Clipboard)); });
            return true;
        case QEvent::MouseButtonPress:
            endRun();
            return static_cast<QMouseEvent*>(event)->button() == Qt::MiddleButton;
        case QEvent::MouseButtonRelease:
            endRun();
            return mouseReleased(static_cast<QMouseEvent*>(event), editable);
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
    // A paste key, a digit or a separator is the box's own; any other key but a modifier ends the run.
    bool keyPressed(QKeyEvent* press, bool editable) {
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

    // An input method's committed text: one digit or separator as its key, anything else as a paste.
    bool inputMethod(QInputMethodEvent* input, bool editable) {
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

    bool dropped(QDropEvent* drop, bool editable) {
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

    // The middle button pastes the selection where it was released; another button's click past
    // the last digit puts the caret on the first empty place.
    bool mouseReleased(QMouseEvent* mouse, bool editable) {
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
    // are kept for the user to finish and said, never emptied without a word. A month or day that
    // no date has is dropped as the box is left, and said with what the date became.
    void normalizeSaying() {
        const QString typed = code(m_box);
        if (!typed.isEmpty() && typed.size() < 4) {
            sayLater(this, QStringLiteral("“%1”不是完整的年份，已留在框中。请输入四位年份，如 2025。").arg(typed));
            return;
        }
        const QString shown = m_box->displayText().trimmed();
        normalize(m_box);
        if (code(m_box).size() < typed.size())
            sayLater(this, QStringLiteral("日期“%1”的月或日无效，已去掉，记为“%2”。").arg(shown, read(m_box)));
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

} // namespace dateBox
