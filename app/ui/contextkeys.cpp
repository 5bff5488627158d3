#include "app/ui/contextkeys.h"

#include <QAbstractItemView>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QPointer>

namespace {

class KeyOpener : public QObject {
public:
    KeyOpener(QAbstractItemView* view, QMenu* menu) : QObject(view), m_view(view), m_menu(menu) {}

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched != m_view) return false;
        if (event->type() == QEvent::KeyPress) {
            const auto* press = static_cast<QKeyEvent*>(event);
            const auto mods = press->modifiers() & ~Qt::KeypadModifier;
            const bool opens = (press->key() == Qt::Key_Menu && mods == Qt::NoModifier) ||
                               (press->key() == Qt::Key_F10 && mods == Qt::ShiftModifier);
            if (!opens) return false;
            openAtCurrent();
            return true;
        }
        if (event->type() == QEvent::ContextMenu &&
            static_cast<QContextMenuEvent*>(event)->reason() == QContextMenuEvent::Keyboard) {
            openAtCurrent();
            return true;
        }
        return false;
    }

private:
    // Under the current row's start, or at the top of the view when no row is current or it is
    // scrolled out of sight.
    void openAtCurrent() {
        if (!m_menu || m_menu->isEmpty() || m_menu->isVisible()) return;
        QWidget* port = m_view->viewport();
        QPoint at(4, 4);
        const QRect row = m_view->visualRect(m_view->currentIndex()).intersected(port->rect());
        if (row.isValid()) at = QPoint(row.left() + 4, row.bottom());
        m_menu->popup(port->mapToGlobal(at));
    }

    QAbstractItemView* m_view;
    QPointer<QMenu> m_menu;
};

} // namespace

namespace contextKeys {

void popupOn(QAbstractItemView* view, QMenu* menu) {
    if (!view || !menu) return;
    view->setContextMenuPolicy(Qt::CustomContextMenu);
    const QPointer<QMenu> guarded = menu;
    QObject::connect(view, &QWidget::customContextMenuRequested, menu, [view, guarded](const QPoint& at) {
        if (guarded && !guarded->isEmpty()) guarded->popup(view->viewport()->mapToGlobal(at));
    });
    view->installEventFilter(new KeyOpener(view, menu));
}

} // namespace contextKeys
