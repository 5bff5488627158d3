// The navigator's width of a browse window, kept in twips in the appearance settings
// (StampNavWidth, ContactNavWidth, OrderNavWidth): set when the window loads, taken back when it
// unloads, so the next window of the kind (and its picker) opens as the user left it.
#pragma once

#include <QtGlobal>

class QSplitter;

namespace navWidth {

// The splitter's first pane (the navigator) at widthTwips; the rest takes what is left.
void apply(QSplitter* splitter, qint32 widthTwips);
// The first pane's width in twips, or current when the splitter shows no navigator.
qint32 taken(const QSplitter* splitter, qint32 current);

} // namespace navWidth
