// The context menu of a list or tree, opened the ways a desktop user expects: a right click where
// the mouse is, the Menu key and Shift+F10 at the current row (the Menu key's own event would put
// it under the mouse, wherever that is). Over a one-line box (a list's open cell editor too) the
// same keys open the box's own menu at its caret, whose paste takes the box's one path for text.
#pragma once

class QAbstractItemView;
class QKeyEvent;
class QMenu;
class QWidget;

namespace contextKeys {

// menu pops up on view by a right click, the Menu key or Shift+F10; an empty menu does not.
void popupOn(QAbstractItemView* view, QMenu* menu);

// True when press is a key that opens a context menu (the Menu key, Shift+F10).
bool opensMenu(const QKeyEvent* press);
// Opens the one-line box's own context menu at its caret when box is one and press opens a menu;
// true when it did.
bool openBoxMenu(QWidget* box, const QKeyEvent* press);

} // namespace contextKeys
