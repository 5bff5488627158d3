// Where the keyboard goes when a child window of the main window opens or comes to the front.
// Qt gives such a window the first widget of its Tab chain that takes the focus, even one that
// is hidden (the order window's class tree), and then the keys go nowhere: the window's own keys
// do not work and the first Tab, or the main window's return from a dialog, hands the focus to
// the first window of the area, which comes to the front.
#pragma once

class QWidget;

namespace windowFocus {

// Names the widget of window that takes the focus when window opens or comes to the front with
// nothing in it focused (the order window's list). Without one, the first visible widget that
// Tab reaches takes it.
void setStart(QWidget* window, QWidget* start);
// The widget that takes the focus first in window; nullptr when it has none.
QWidget* start(QWidget* window);
// Puts the focus into window at its start, unless a widget in it has the focus already (or will
// have it when its top-level window is next activated): coming back to a window keeps the place
// the user left.
void enter(QWidget* window);

} // namespace windowFocus
