#include "app/ui/windowfocus.h"

#include <QApplication>
#include <QDialog>
#include <QGuiApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QTimer>
#include <QVariant>
#include <QWidget>

namespace windowFocus {

namespace {

const char* const kStartProperty = "qvFocusStart";
const char* const kLeftProperty = "qvFocusLeft";
const char* const kSettlingProperty = "qvFocusSettling";
const char* const kHadKeysProperty = "qvHadKeys";
const char* const kPressedProperty = "qvFocusPressed";

bool takesFocus(const QWidget* w) {
    return w->isVisible() && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus);
}

// The child window of a window area that w lies in; nullptr outside one.
QMdiSubWindow* childWindowOf(QWidget* w) {
    for (; w && !w->isWindow(); w = w->parentWidget())
        if (auto* sub = qobject_cast<QMdiSubWindow*>(w)) return sub;
    return nullptr;
}

// The widget the focus left window from, while it is still there to come back to.
QWidget* leftIn(QWidget* window) {
    const QPointer<QWidget> left = window->property(kLeftProperty).value<QPointer<QWidget>>();
    if (!left || !window->isAncestorOf(left) || !left->isVisible() || !left->isEnabled() ||
        left->focusPolicy() == Qt::NoFocus)
        return nullptr;
    return left;
}

// The window that gets the keys back when a dialog closes: the nearest window still shown on the
// way from the dialog to the window that opened it (a question asked over a dialog that closes
// with it hands on to the dialog's own opener), else the program's first visible window that is
// not a dialog.
QWidget* openerOf(const QPointer<QWidget>& parent) {
    for (QWidget* w = parent.data(); w; w = w->window()->parentWidget())
        if (w->window()->isVisible()) return w->window();
    const QWidgetList tops = QApplication::topLevelWidgets();
    for (QWidget* top : tops)
        if (top->isVisible() && !qobject_cast<QDialog*>(top) && top->windowType() == Qt::Window) return top;
    return nullptr;
}

void giveKeysBack(const QPointer<QWidget>& parent) {
    QWidget* active = QApplication::activeWindow();
    if (active && active->isVisible()) return;
    QWidget* modal = QApplication::activeModalWidget();
    QWidget* to = modal && modal->isVisible() ? modal : openerOf(parent);
    if (!to) return;
    to->activateWindow();
    if (QApplication::activeWindow() != to || QApplication::focusWidget()) return;
    if (QWidget* inside = to->focusWidget(); inside && inside->isVisible())
        inside->setFocus(Qt::ActiveWindowFocusReason);
    else if (QWidget* first = start(to))
        first->setFocus(Qt::ActiveWindowFocusReason);
}

class Keeper : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        switch (event->type()) {
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::MouseButtonRelease:
            noteInput();
            return false;
        case QEvent::MouseButtonPress:
            notePress(watched);
            return false;
        case QEvent::WindowActivate:
        case QEvent::WindowDeactivate:
            // A dialog has the keys from its activation until the user goes elsewhere while it
            // stays open; its own hiding takes them away too, which is the case helped below.
            if (isDialog(watched) && !static_cast<QWidget*>(watched)->isHidden())
                watched->setProperty(kHadKeysProperty, event->type() == QEvent::WindowActivate);
            return false;
        case QEvent::Hide:
            if (isDialog(watched)) dialogHidden(static_cast<QWidget*>(watched));
            return false;
        default:
            return false;
        }
    }

private:
    // Where the user works in a child window is where the focus is as a key or the mouse acts
    // there. Qt moves the focus on its own as it hides, shows and activates the child windows
    // (one Tab stop on, each time a window is left); those moves come with no input and are not
    // taken for the user's place.
    static void noteInput() {
        QWidget* focus = QApplication::focusWidget();
        QMdiSubWindow* sub = childWindowOf(focus);
        if (!sub || !sub->widget() || !sub->isVisible() || sub->widget()->property(kSettlingProperty).toBool()) return;
        if (!sub->mdiArea() || sub->mdiArea()->activeSubWindow() != sub) return;
        sub->widget()->setProperty(kLeftProperty, QVariant::fromValue(QPointer<QWidget>(focus)));
    }

    // A click that brings a window to the front puts the focus where it clicked (a cell of its
    // list): that is where the user now works, not where the focus was when the window was left.
    static void notePress(QObject* watched) {
        if (!watched->isWidgetType()) return;
        auto* pressed = static_cast<QWidget*>(watched);
        QMdiSubWindow* sub = childWindowOf(pressed);
        if (!sub || !sub->widget() || !sub->widget()->property(kSettlingProperty).toBool()) return;
        sub->widget()->setProperty(kPressedProperty, QVariant::fromValue(QPointer<QWidget>(pressed)));
    }

    static bool isDialog(const QObject* o) {
        if (!o->isWidgetType()) return false;
        const auto* w = static_cast<const QWidget*>(o);
        return w->isWindow() && w->windowType() == Qt::Dialog;
    }

    void dialogHidden(QWidget* dialog) {
        const bool hadKeys = dialog->isActiveWindow() || dialog->property(kHadKeysProperty).toBool() ||
                             QGuiApplication::applicationState() == Qt::ApplicationActive;
        dialog->setProperty(kHadKeysProperty, QVariant());
        if (!hadKeys) return;
        // Once the hiding is done and the window system has had its say, which may take it a
        // moment: only a program left with no active window is helped. A window manager that
        // keeps a closed window as its active one leaves the program without keys otherwise.
        const QPointer<QWidget> parent = dialog->parentWidget();
        for (int ms : {0, 150, 500})
            QTimer::singleShot(ms, this, [parent] { giveKeysBack(parent); });
    }
};

} // namespace

void install() {
    static QPointer<Keeper> keeper;
    if (keeper || !qApp) return;
    keeper = new Keeper(qApp);
    qApp->installEventFilter(keeper);
}

void setStart(QWidget* window, QWidget* start) {
    window->setProperty(kStartProperty, QVariant::fromValue(QPointer<QWidget>(start)));
}

QWidget* start(QWidget* window) {
    if (!window) return nullptr;
    const QPointer<QWidget> named = window->property(kStartProperty).value<QPointer<QWidget>>();
    if (named && takesFocus(named) && window->isAncestorOf(named)) return named;
    for (QWidget* w = window->nextInFocusChain(); w && w != window; w = w->nextInFocusChain())
        if (window->isAncestorOf(w) && takesFocus(w)) return w;
    return nullptr;
}

void settle(QWidget* window) {
    if (window) window->setProperty(kSettlingProperty, true);
}

void enter(QWidget* window) {
    if (!window) return;
    window->setProperty(kSettlingProperty, QVariant());
    if (!window->isVisible()) return;
    QWidget* now = window->isActiveWindow() ? QApplication::focusWidget() : window->window()->focusWidget();
    const QPointer<QWidget> pressed = window->property(kPressedProperty).value<QPointer<QWidget>>();
    window->setProperty(kPressedProperty, QVariant());
    if (pressed && now && window->isAncestorOf(now) && (now == pressed || now->isAncestorOf(pressed))) {
        window->setProperty(kLeftProperty, QVariant::fromValue(QPointer<QWidget>(now)));
        return;
    }
    if (QWidget* left = leftIn(window)) {
        if (left != now) left->setFocus(Qt::OtherFocusReason);
        return;
    }
    if (now && window->isAncestorOf(now) && now->isVisible()) return;
    if (QWidget* first = start(window)) first->setFocus(Qt::OtherFocusReason);
}

} // namespace windowFocus
