/*
 * Defines the main window's loaded flag, which starts out false.
 */
#include "app/core/globals.h"

bool gMainWindowLoaded = false;
