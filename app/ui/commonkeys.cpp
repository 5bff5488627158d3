#include "app/ui/commonkeys.h"

#include "app/ui/contextkeys.h"
#include "app/ui/focusframe.h"
#include "app/ui/onelinebox.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QDateTimeEdit>
#include <QDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenuBar>
#include <QPaintEvent>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <QToolButton>

namespace commonKeys {

namespace {

const char* const kHintedProperty = "qvTabKeysHinted";
const char* const kFocusRectProperty = "qvTabFocusRect";

// The window a key press belongs to; a dialog keeps its keys to itself.
bool inDialog(const QWidget* w) {
    const QWidget* top = w ? w->window() : nullptr;
    return top && (qobject_cast<const QDialog*>(top) || top->isModal());
}

// Turns the pages by step, skipping those that cannot be shown, round from the last to the first.
bool turn(QTabWidget* tabs, int step) {
    const int n = tabs->count();
    if (n < 2) return false;
    int page = tabs->currentIndex();
    for (int i = 0; i < n; ++i) {
        page = (page + step + n) % n;
        if (tabs->isTabEnabled(page) && tabs->isTabVisible(page)) break;
    }
    if (page == tabs->currentIndex()) return false;
    tabs->setCurrentIndex(page);
    // The focus goes to the tab bar, where the page turned shows and the next Tab leads into it;
    // a box of the page left behind would be hidden.
    tabs->tabBar()->setFocus(Qt::ShortcutFocusReason);
    return true;
}

// Which way a key press turns the pages: +1, -1, or 0 for a key that is not a page key here.
int stepOf(const QKeyEvent* press, const QWidget* receiver) {
    const Qt::KeyboardModifiers mods = press->modifiers() & ~Qt::KeypadModifier;
    if (mods == Qt::ControlModifier && press->key() == Qt::Key_PageDown) return 1;
    if (mods == Qt::ControlModifier && press->key() == Qt::Key_PageUp) return -1;
    if (!inDialog(receiver)) return 0;
    if (mods == Qt::ControlModifier && press->key() == Qt::Key_Tab) return 1;
    if ((mods == (Qt::ControlModifier | Qt::ShiftModifier) && press->key() == Qt::Key_Backtab) ||
        (mods == (Qt::ControlModifier | Qt::ShiftModifier) && press->key() == Qt::Key_Tab))
        return -1;
    return 0;
}

bool isDialogTabKey(const QKeyEvent* press) {
    return (press->modifiers() & Qt::ControlModifier) &&
           (press->key() == Qt::Key_Tab || press->key() == Qt::Key_Backtab);
}

class Watcher : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        switch (event->type()) {
        case QEvent::KeyPress:
        case QEvent::ShortcutOverride:
            return pageKey(watched, static_cast<QKeyEvent*>(event));
        case QEvent::Polish:
            if (auto* bar = qobject_cast<QTabBar*>(watched)) polish(bar);
            if (auto* box = qobject_cast<QLineEdit*>(watched)) oneLineBox::keep(box);
            // A scroll area shows no focus of its own and is no stop: Tab goes on into the boxes
            // it holds.
            if (qobject_cast<QScrollArea*>(watched)) static_cast<QWidget*>(watched)->setFocusPolicy(Qt::NoFocus);
            return false;
        case QEvent::Show:
            // Every window draws its focus from the start, not only after the first key that
            // moved it: a combo box or list focused as a dialog opens shows it is.
            if (watched->isWidgetType() && static_cast<QWidget*>(watched)->isWindow())
                static_cast<QWidget*>(watched)->setAttribute(Qt::WA_KeyboardFocusChange);
            return false;
        case QEvent::Paint:
            if (m_painting) return false;
            if (auto* bar = qobject_cast<QTabBar*>(watched)) return paintFocus(bar, event);
            if (QAbstractItemView* view = viewOfPort(watched)) return paintEmptyFocus(view, watched, event);
            return false;
        default:
            return false;
        }
    }

private:
    bool pageKey(QObject* watched, QKeyEvent* press) {
        if (!watched->isWidgetType()) return false;
        auto* receiver = static_cast<QWidget*>(watched);
        // Only the widget with the focus acts; its parents see the same press again.
        if (receiver != QApplication::focusWidget()) return false;
        if (pressesButton(receiver, press)) return true;
        // The Menu key and Shift+F10 in a one-line box open its own menu, as a right click does.
        if (press->type() == QEvent::KeyPress && contextKeys::openBoxMenu(receiver, press)) return true;
        if (press->type() == QEvent::KeyPress) {
            leaveDateBox(receiver, press);
            if (auto* bar = qobject_cast<QMenuBar*>(receiver); bar && press->key() == Qt::Key_Escape) leaveMenuBar(bar);
        }
        const int step = stepOf(press, receiver);
        if (step == 0) return false;
        QTabWidget* tabs = around(receiver);
        // In a dialog Ctrl+Tab does nothing without pages; it never switches the windows behind.
        if (!tabs && !isDialogTabKey(press)) return false;
        if (press->type() == QEvent::ShortcutOverride) {
            // Claimed before any shortcut of the window takes it.
            press->accept();
            return true;
        }
        if (tabs) turn(tabs, step);
        return true;
    }

    // Enter on a focused push or tool button presses it: the button the user sees marked is the
    // one that acts, not a dialog's default button elsewhere. Check boxes and radio buttons keep
    // Enter for their dialog.
    static bool pressesButton(QWidget* receiver, QKeyEvent* press) {
        if (press->key() != Qt::Key_Return && press->key() != Qt::Key_Enter) return false;
        if ((press->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier) return false;
        if (!qobject_cast<QPushButton*>(receiver) && !qobject_cast<QToolButton*>(receiver)) return false;
        auto* button = static_cast<QAbstractButton*>(receiver);
        if (!button->isEnabled() || !button->isVisible()) return false;
        if (press->type() == QEvent::ShortcutOverride) {
            press->accept();
            return true;
        }
        button->click();
        return true;
    }

    // Tab leaves a date box at once, as it leaves every other box: the parts of the date are
    // reached by Left and Right inside it, not by three Tab stops.
    static void leaveDateBox(QWidget* receiver, const QKeyEvent* press) {
        auto* date = qobject_cast<QDateTimeEdit*>(receiver);
        if (!date || (press->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) return;
        if (press->key() == Qt::Key_Tab && !(press->modifiers() & Qt::ShiftModifier))
            date->setCurrentSectionIndex(date->sectionCount() - 1);
        else if (press->key() == Qt::Key_Backtab || press->key() == Qt::Key_Tab)
            date->setCurrentSectionIndex(0);
    }

    // Esc on a menu bar that shows no item leaves it: the keys go back to the window, never held
    // by a bar that shows nothing.
    void leaveMenuBar(QMenuBar* bar) {
        QTimer::singleShot(0, bar, [bar, back = m_beforeMenuBar] {
            if (!bar->hasFocus() || bar->activeAction()) return;
            if (back && back->isVisible() && back->window() == bar->window())
                back->setFocus(Qt::MenuBarFocusReason);
            else
                bar->clearFocus();
        });
    }

    static QAbstractItemView* viewOfPort(QObject* watched) {
        if (!watched->isWidgetType()) return nullptr;
        auto* view = qobject_cast<QAbstractItemView*>(static_cast<QWidget*>(watched)->parentWidget());
        // The lists' own grid paints its frame itself.
        if (!view || view->viewport() != watched || qobject_cast<QTableView*>(view)) return nullptr;
        return view;
    }

    // A list or tree holding the focus with no current row (an empty folder's file list) shows a
    // focus frame, where the style shows nothing.
    bool paintEmptyFocus(QAbstractItemView* view, QObject* port, QEvent* event) {
        if (!view->hasFocus() || view->currentIndex().isValid()) return false;
        m_painting = true;
        QCoreApplication::sendEvent(port, event);
        m_painting = false;
        auto* viewport = static_cast<QWidget*>(port);
        QPainter p(viewport);
        focusFrame::draw(&p, view, viewport->rect().adjusted(1, 1, -1, -1));
        return true;
    }

    static void polish(QTabBar* bar) {
        if (!qobject_cast<QTabWidget*>(bar->parentWidget())) return;
        bar->setFocusPolicy(Qt::TabFocus);
    }

    // Every tab names the page keys in its tooltip, once for each tab the bar has.
    static void hint(QTabBar* bar) {
        if (bar->property(kHintedProperty).toInt() == bar->count()) return;
        for (int i = 0; i < bar->count(); ++i) {
            const QString tip = bar->tabToolTip(i);
            const QString keys = QString::fromUtf8(keyHint());
            if (tip.endsWith(keys)) continue;
            bar->setTabToolTip(i, tip.isEmpty() ? bar->tabText(i).remove(QLatin1Char('&')) + QLatin1Char('\n') + keys
                                                : tip + QLatin1Char('\n') + keys);
        }
        bar->setProperty(kHintedProperty, bar->count());
    }

    // The bar paints first; then the current tab gets a frame in the selection colour while the
    // bar holds the focus, whatever the appearance settings let the style draw.
    bool paintFocus(QTabBar* bar, QEvent* event) {
        if (!qobject_cast<QTabWidget*>(bar->parentWidget())) return false;
        hint(bar);
        if (!bar->hasFocus() || bar->currentIndex() < 0) return false;
        m_painting = true;
        QCoreApplication::sendEvent(bar, event);
        m_painting = false;
        QPainter p(bar);
        QPen pen(bar->palette().color(QPalette::Highlight));
        pen.setWidth(2);
        p.setPen(pen);
        p.setBrush(Qt::NoBrush);
        const QRect tab = bar->tabRect(bar->currentIndex());
        p.drawRect(tab.adjusted(3, 3, -3, -3));
        if (bar->property(kFocusRectProperty).toBool()) {
            QPen dots(bar->palette().color(QPalette::WindowText));
            dots.setStyle(Qt::DotLine);
            p.setPen(dots);
            p.drawRect(tab.adjusted(6, 6, -7, -7));
        }
        return true;
    }

    void noteFocus(QWidget* old, QWidget* now) {
        if (qobject_cast<QMenuBar*>(now) && old && !qobject_cast<QMenuBar*>(old)) m_beforeMenuBar = old;
    }

    bool m_painting = false;
    // Where the focus was when a menu bar took it.
    QPointer<QWidget> m_beforeMenuBar;

public:
    void watchFocus() { connect(qApp, &QApplication::focusChanged, this, &Watcher::noteFocus); }
};

} // namespace

void install() {
    static QPointer<Watcher> watcher;
    if (watcher || !qApp) return;
    watcher = new Watcher(qApp);
    watcher->watchFocus();
    qApp->installEventFilter(watcher);
}

QTabWidget* around(const QWidget* focus) {
    for (const QWidget* w = focus; w && !w->isWindow(); w = w->parentWidget()) {
        auto* tabs = qobject_cast<QTabWidget*>(w->parentWidget());
        // A tab widget holds the focus through its bar or its page stack, not through a corner
        // widget of its own.
        if (tabs && (w == tabs->tabBar() || qobject_cast<const QStackedWidget*>(w))) return tabs;
    }
    return nullptr;
}

const char* keyHint() {
    return "Ctrl+PageDown 下一页，Ctrl+PageUp 上一页";
}

void showFocusRect(QTabBar* bar, bool on) {
    if (!bar || bar->property(kFocusRectProperty).toBool() == on) return;
    bar->setProperty(kFocusRectProperty, on);
    bar->update();
}

} // namespace commonKeys
