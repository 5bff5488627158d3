// A focus frame drawn where a widget's own painting shows none: an empty list, the current tab
// of a tab bar. The common styles draw focus only after a Tab in the window, and nothing at all
// on a list without a current row.
#pragma once

class QPainter;
class QRect;
class QTabBar;
class QWidget;

namespace focusFrame {

// The style's focus frame around rect, on painter over widget.
void draw(QPainter* painter, const QWidget* widget, const QRect& rect);
// While bar holds the focus, its current tab shows a focus frame, however the focus came.
void showOnTabBar(QTabBar* bar);

} // namespace focusFrame
