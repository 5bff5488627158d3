#include "app/ui/windowfocus.h"

#include <QApplication>
#include <QPointer>
#include <QVariant>
#include <QWidget>

namespace windowFocus {

namespace {

const char* const kStartProperty = "qvFocusStart";

bool takesFocus(const QWidget* w) {
    return w->isVisible() && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus);
}

} // namespace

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

void enter(QWidget* window) {
    if (!window || !window->isVisible()) return;
    QWidget* now = window->isActiveWindow() ? QApplication::focusWidget() : window->window()->focusWidget();
    if (now && window->isAncestorOf(now) && now->isVisible()) return;
    if (QWidget* first = start(window)) first->setFocus(Qt::OtherFocusReason);
}

} // namespace windowFocus
