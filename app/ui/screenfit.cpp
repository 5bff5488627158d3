/*
 * Sizes and centres windows inside the free area of the screen they open on, with the window
 * manager's frame counted in. frameAround measures that frame on a normal shown top-level window,
 * or falls back to a usual size. room subtracts the frame from the screen's free area, and
 * resizeAndCentre bounds the window by it and centres the frame. fitFileDialogs installs one
 * application-wide filter that, on each file dialog's first Show, sizes it through resizeAndCentre
 * and sets its detail columns.
 */
#include "app/ui/screenfit.h"

#include <QApplication>
#include <QEvent>
#include <QFileDialog>
#include <QGuiApplication>
#include <QHeaderView>
#include <QScreen>
#include <QTreeView>
#include <QWidget>

namespace screenFit {

namespace {

// A title bar and thin borders, for a window manager whose frame no shown window tells yet.
constexpr QSize kUsualFrame(12, 40);

QSize frameAround() {
    for (const QWidget* w : QApplication::topLevelWidgets()) {
        // Minimized, maximized and full-screen windows are skipped, so only a normal window's
        // frame is measured; the first one with any frame decides.
        if (!w->isVisible() || w->isMinimized() || w->isMaximized() || w->isFullScreen()) continue;
        const QSize frame = w->frameGeometry().size() - w->geometry().size();
        if (frame.width() > 0 || frame.height() > 0) return frame;
    }
    return kUsualFrame;
}

// Watches the application for file dialogs being shown; every other event passes at the cost of
// one comparison.
class FileDialogFit : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::Show) return false;
        auto* dialog = qobject_cast<QFileDialog*>(watched);
        // The property marks a dialog already fitted, so a dialog hidden and shown again keeps the
        // size the user left it at.
        if (!dialog || dialog->property(kFitted).toBool()) return false;
        dialog->setProperty(kFitted, true);
        const QWidget* over = dialog->parentWidget();
        // A 1920×1080 free area asks 1440×810, still bounded by room; with no screen the dialog
        // keeps its own size.
        resizeAndCentre(dialog, screenFor(over) ? screenFor(over)->availableGeometry().size() * 3 / 4 : dialog->size(),
                        over);
        // When no child of that name exists, the columns are left as they are.
        if (auto* details = dialog->findChild<QTreeView*>(QStringLiteral("treeView"))) {
            QHeaderView* header = details->header();
            header->setSectionResizeMode(0, QHeaderView::Stretch);
            for (int c = 1; c < header->count(); ++c)
                header->setSectionResizeMode(c, QHeaderView::ResizeToContents);
        }
        // Returning false lets the Show event go on to the dialog.
        return false;
    }

private:
    static constexpr const char* kFitted = "qvFittedToScreen";
};

} // namespace

void fitFileDialogs() {
    // The static pointer makes later calls do nothing; the filter is parented to qApp, which
    // deletes it.
    static FileDialogFit* fit = nullptr;
    if (fit || !qApp) return;
    fit = new FileDialogFit(qApp);
    qApp->installEventFilter(fit);
}

QScreen* screenFor(const QWidget* parent) {
    if (parent && parent->screen()) return parent->screen();
    return QGuiApplication::primaryScreen();
}

QSize room(const QWidget* parent) {
    QScreen* screen = screenFor(parent);
    // Without any screen there is no limit.
    if (!screen) return QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    return screen->availableGeometry().size() - frameAround();
}

void resizeAndCentre(QWidget* window, const QSize& wanted, const QWidget* parent) {
    // The minimum size wins over the room, so a window can still be larger than the screen.
    window->resize(wanted.boundedTo(room(parent)).expandedTo(window->minimumSize()));
    QScreen* screen = screenFor(parent);
    if (!screen) return;
    const QRect free = screen->availableGeometry();
    // The frame, not the inside, is centred: a 1024×728 free area at the origin and an 800×600
    // window with a 12×40 frame give 812×640, placed at left 106, top 44.
    QRect frame(QPoint(0, 0), window->size() + frameAround());
    frame.moveCenter(free.center());
    // A window larger than the screen keeps its title bar on it.
    window->move(std::max(frame.left(), free.left()), std::max(frame.top(), free.top()));
}

} // namespace screenFit
