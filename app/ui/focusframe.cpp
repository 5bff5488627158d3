/*
 * Draws the current style's focus frame over one rectangle of a widget, as if the widget held
 * keyboard focus.
 */
#include "app/ui/focusframe.h"

#include <QPainter>
#include <QStyle>
#include <QStyleOptionFocusRect>
#include <QWidget>

namespace focusFrame {

void draw(QPainter* painter, const QWidget* widget, const QRect& rect) {
    QStyleOptionFocusRect frame;
    frame.initFrom(widget);
    frame.rect = rect;
    // Both flags are set, so styles that frame only keyboard-reached focus draw it too.
    frame.state |= QStyle::State_KeyboardFocusChange | QStyle::State_HasFocus;
    frame.backgroundColor = widget->palette().color(widget->backgroundRole());
    widget->style()->drawPrimitive(QStyle::PE_FrameFocusRect, &frame, painter, widget);
}

} // namespace focusFrame
