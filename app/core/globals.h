// Application-wide state: whether the main window has finished loading. Which child windows are
// open the main window's child-window registry answers.
#pragma once

extern bool gMainWindowLoaded;
