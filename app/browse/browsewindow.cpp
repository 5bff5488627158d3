/*
 * Shared helpers for every browse window: the tool bar is built from its fragments, then placed
 * over the frame with the list and class tree attached, and errors are reported under the window's
 * object name.
 */
#include "app/browse/browsewindow.h"

#include "app/core/clslangchs.h"
#include "app/core/errortail.h"
#include "app/core/messageservice.h"
#include "app/ui/actionbar.h"
#include "app/ui/listgrid.h"

#include <QMdiSubWindow>
#include <QSplitter>

namespace browseWindow {

ActionBar* makeToolBar(QWidget* window, std::initializer_list<ToolFragment> tools) {
    auto* bar = new ActionBar(window);
    browseTools::addToolBar(bar, tools);
    return bar;
}

void place(ActionBar* bar, QWidget* window, QSplitter* frame, ListGrid* list, QAbstractItemView* classTree) {
    bar->installInto(window, frame);
    bar->attachList(list);
    bar->attachMenu(classTree, classTools::keys());
}

void report(const QWidget* window, const char* procedure, const std::exception& e) {
    modCommon::reportError(window->objectName() + QLatin1Char('.') + QLatin1String(procedure), e);
}

bool printable(bool hasRecord) {
    if (!hasRecord) Msg::warning(gLang().ERR_NO_RECORD_TO_PRINT);
    return hasRecord;
}

// A window inside an MDI area closes through its sub-window, so the frame closes too; a picker or
// top-level window closes itself.
void closeChild(QWidget* window) {
    if (auto* sub = qobject_cast<QMdiSubWindow*>(window->parentWidget()))
        sub->close();
    else
        window->close();
}

} // namespace browseWindow
