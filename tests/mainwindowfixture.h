// The main window of the window tests: shown at a fixed size with no child window open, so each
// test opens the windows it is about.
#pragma once

#include "app/core/globals.h"
#include "shell/frmmain.h"

#include <QMdiArea>

namespace testWindows {

inline frmMain* openMainWindow(int width, int height) {
    auto* main = new frmMain;
    main->resize(width, height);
    main->show();
    // The main window opens the stamp window at its load.
    main->mdiArea()->closeAllSubWindows();
    return main;
}

// Closes it; the next test's main window loads afresh.
inline void closeMainWindow(frmMain* main) {
    delete main;
    gMainWindowLoaded = false;
}

} // namespace testWindows
