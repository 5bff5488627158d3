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
// Puts the focus into window where the user last worked in it (the focus as a key or the mouse
// last acted there), else at its start unless a widget in it has the focus already (or will have
// it when its top-level window is next activated): coming back to a window keeps the place the
// user left, however the window came back to the front.
void enter(QWidget* window);
// Marks window as coming to the front: until enter, the focus Qt moves in it is not the user's.
void settle(QWidget* window);
// Watches the whole program from the first call on (later calls do nothing): it notes where the
// user works in each child window of a window area, for enter; and when a dialog that had the
// keys closes, by whatever path, and leaves no window active, the window that opened it is
// activated and given the keys, so the keyboard is never lost.
void install();

} // namespace windowFocus
