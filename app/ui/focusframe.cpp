#include "app/ui/focusframe.h"

#include <QCoreApplication>
#include <QEvent>
#include <QPainter>
#include <QPointer>
#include <QStyle>
#include <QStyleOptionFocusRect>
#include <QTabBar>

namespace {

// Paints after the bar: the paint event goes to the bar first, then the frame over it.
class TabFocusPainter : public QObject {
public:
    explicit TabFocusPainter(QTabBar* bar) : QObject(bar), m_bar(bar) {
        setObjectName(QStringLiteral("qvTabFocusPainter"));
        bar->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* e) override {
        if (e->type() != QEvent::Paint || m_busy || watched != m_bar) return false;
        m_busy = true;
        QCoreApplication::sendEvent(watched, e);
        m_busy = false;
        if (m_bar->hasFocus() && m_bar->currentIndex() >= 0) {
            QPainter p(m_bar);
            focusFrame::draw(&p, m_bar, m_bar->tabRect(m_bar->currentIndex()).adjusted(3, 3, -3, -3));
        }
        return true;
    }

private:
    QTabBar* m_bar;
    bool m_busy = false;
};

} // namespace

namespace focusFrame {

void draw(QPainter* painter, const QWidget* widget, const QRect& rect) {
    QStyleOptionFocusRect frame;
    frame.initFrom(widget);
    frame.rect = rect;
    frame.state |= QStyle::State_KeyboardFocusChange | QStyle::State_HasFocus;
    frame.backgroundColor = widget->palette().color(widget->backgroundRole());
    widget->style()->drawPrimitive(QStyle::PE_FrameFocusRect, &frame, painter, widget);
}

void showOnTabBar(QTabBar* bar) {
    if (!bar || bar->findChild<TabFocusPainter*>(QStringLiteral("qvTabFocusPainter"), Qt::FindDirectChildrenOnly))
        return;
    new TabFocusPainter(bar);
}

} // namespace focusFrame
