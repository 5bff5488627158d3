// The context menu of a list or tree, opened the ways a desktop user expects: a right click where
// the mouse is, the Menu key and Shift+F10 at the current row (the Menu key's own event would put
// it under the mouse, wherever that is).
#pragma once

class QAbstractItemView;
class QMenu;

namespace contextKeys {

// menu pops up on view by a right click, the Menu key or Shift+F10; an empty menu does not.
void popupOn(QAbstractItemView* view, QMenu* menu);

} // namespace contextKeys
