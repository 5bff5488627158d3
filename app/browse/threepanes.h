// The frame of a three-pane browse window: the navigator on the left, and on the right a column
// with the list above the item pane. The stamp window, the stamp picker and the contact window
// lay their panes out the same way.
#pragma once

#include <functional>

class QSplitter;
class QWidget;

namespace threePanes {

struct Splitters {
    QSplitter* main = nullptr;  // navigator | right column
    QSplitter* right = nullptr; // list over item pane
};

using MakePane = std::function<QWidget*(QSplitter* parent)>;

// Builds the splitters in owner and the panes in them (named mixNav, mixList, mixItem). Neither
// splitter lets a pane collapse; the list and the item pane keep a usable height; the navigator
// keeps its width while the window grows; the list and the item pane share the right column in
// halves until the user moves the handle between them.
Splitters build(QWidget* owner, const MakePane& makeNav, const MakePane& makeList, const MakePane& makeItem);

} // namespace threePanes
