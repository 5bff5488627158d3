// A focus frame drawn where a widget's own painting shows none: a list without a current row,
// which the common styles leave unmarked while it holds the focus.
#pragma once

class QPainter;
class QRect;
class QWidget;

namespace focusFrame {

// The style's focus frame around rect, on painter over widget.
void draw(QPainter* painter, const QWidget* widget, const QRect& rect);

} // namespace focusFrame
