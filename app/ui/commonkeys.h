// Keys that work alike in every window, dialog and pane of the program.
// - The pages of a tab widget: the tab bar is a Tab stop whose current tab shows a frame while it
//   holds the focus, and Ctrl+PageDown / Ctrl+PageUp turn the pages of the tab widget that holds
//   the focus. In a dialog Ctrl+Tab and Ctrl+Shift+Tab turn them too; there they never reach the
//   child windows of the main window behind the dialog, which Ctrl+Tab switches while the main
//   window has the keys.
// - Enter on a push or tool button that has the focus presses it, as Space does.
// - Focus shown everywhere: every window draws it from its first moment, a list without a current
//   row shows a frame, scroll areas are no Tab stops, Tab leaves a date box at once, and Esc on a
//   menu bar that shows nothing gives the keys back.
// - Every one-line box holds what reaches it as one line (oneLineBox); the Menu key and Shift+F10
//   open its own menu (contextKeys).
#pragma once

class QTabBar;
class QTabWidget;
class QWidget;

namespace commonKeys {

// Watches the whole program from the first call on; later calls do nothing.
void install();
// The innermost tab widget around the focus widget whose pages the page keys turn; nullptr when
// the focus is in none.
QTabWidget* around(const QWidget* focus);
// The text every tab's tooltip ends with.
const char* keyHint();
// Whether the bar's current tab also shows the dotted focus rectangle while the bar holds the
// focus (the appearance setting 显示焦点虚线框); the frame that marks the focus stays either way.
void showFocusRect(QTabBar* bar, bool on);

} // namespace commonKeys
