// The start of the program: one instance only, the log switched on, the file paths fixed, the
// settings loaded, then the splash window.
#pragma once

#include <QString>

class SingleInstance;

namespace modMain {

// Every Qt widget (calendar pop-ups, date and number formats) speaks Chinese, whatever the
// session's locale. Called before the first widget is made.
void setChineseLocale();
// The dates Qt's file dialog shows follow the session's time locale, not the program's: before
// the application object is made, a session without a Chinese one is given zh_CN for times
// only. LC_ALL, when set, is the user's choice and is left alone.
void useChineseTimeFormats();
// Qt's own texts (file, colour and page dialogs, the print preview, key names) in Chinese, from
// the translations installed with Qt. Installed once; false when none could be read.
bool loadQtTranslations();

// Runs the start-up for the program folder. False when the program is to end at once: another
// instance runs (it has been asked to come to the front), or the start failed (reported).
bool Main(const QString& programFolder, SingleInstance& instance);

// Stores the version text and shows the splash window.
void normalEnter();

// Sets the hand-overs of the start-up windows: after the splash the tip window when [Tips]
// AutoStart asks for it, else the login window; after the tip window the login window while the
// main window is not loaded; after a login the main window. Main calls it.
void installHandOvers();

} // namespace modMain
