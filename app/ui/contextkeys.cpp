#include "app/ui/contextkeys.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QLineEdit>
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
            if (!contextKeys::opensMenu(press)) return false;
            // A key an open cell editor passed on is the editor's: its own menu, never the list's.
            if (QWidget* editor = openEditor()) {
                contextKeys::openBoxMenu(editor, press);
                return true;
            }
            openAtCurrent();
            return true;
        }
        if (event->type() == QEvent::ContextMenu &&
            static_cast<QContextMenuEvent*>(event)->reason() == QContextMenuEvent::Keyboard) {
            // An editor that opened no menu of its own opens none of the list's either.
            if (!openEditor()) openAtCurrent();
            return true;
        }
        return false;
    }

private:
    // The widget with the focus when it is inside the view, not the view itself: a cell's editor.
    QWidget* openEditor() const {
        QWidget* focus = QApplication::focusWidget();
        return focus && focus != m_view && m_view->isAncestorOf(focus) ? focus : nullptr;
    }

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

bool opensMenu(const QKeyEvent* press) {
    const auto mods = press->modifiers() & ~Qt::KeypadModifier;
    return (press->key() == Qt::Key_Menu && mods == Qt::NoModifier) ||
           (press->key() == Qt::Key_F10 && mods == Qt::ShiftModifier);
}

bool openBoxMenu(QWidget* box, const QKeyEvent* press) {
    auto* line = qobject_cast<QLineEdit*>(box);
    if (!line || !opensMenu(press) || QApplication::activePopupWidget()) return false;
    // At the caret, as the keys' menu of a list opens at its current row; the box's own handling
    // (its standard menu, or a menu the box's window gives it) answers as it answers a right click.
    const QPoint at = line->inputMethodQuery(Qt::ImCursorRectangle).toRect().bottomLeft();
    QContextMenuEvent menu(QContextMenuEvent::Keyboard, at, line->mapToGlobal(at), press->modifiers());
    QCoreApplication::sendEvent(line, &menu);
    return true;
}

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
