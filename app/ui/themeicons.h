// The program's icons come from one icon theme (Adwaita, a Debian package the setup script
// installs), by their freedesktop names, so every tool bar and message box has the same style.
// A command's icon says what the command does: no two commands share one.
#pragma once

#include <QIcon>

namespace themeIcons {

// The theme's icon of that name; the style's own standard icon only when the theme lacks it.
QIcon icon(const char* name);

} // namespace themeIcons
