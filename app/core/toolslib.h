// Binding of the TelvonTools library: loaded at run time from the program folder, and the two
// global objects the program keeps, each created on first use and kept until the program ends.
#pragma once

#include "tools/telvontools.h"

#include <QString>

namespace ToolsLib {
// Loads libTelvonTools.so from the folder (the program folder when empty). True when loaded;
// otherwise error (when given) says why.
bool load(const QString& folder = QString(), QString* error = nullptr);
// Creates an object through the library's creation function; nullptr when not loaded or unknown.
void* create(const char* clsid);
} // namespace ToolsLib

// The program's log writer and settings-file object. When the library is missing they are
// stand-ins that write nothing and read empty values, so an error path can never crash.
_clsLog* gLog();
_clsFile* gFile();

// Shorthands over gFile() that take plain values.
QString iniGet(const QString& file, const QString& section, const QString& key);
void iniSet(const QString& file, const QString& section, const QString& key, const QString& value);

// One save of several settings. The library reports every write the file refuses with a box of
// its own ("Unknown item:Style/StyleColor"), so a full disk would show one box per key. Inside a
// save those boxes are held back, the writes after a refused one are skipped (the file takes none
// of them either), and when the outermost save ends one message names the file and what to do.
// Saves nest: an inner one leaves the message to the outer.
class SettingsSave {
public:
    SettingsSave();
    ~SettingsSave();
    SettingsSave(const SettingsSave&) = delete;
    SettingsSave& operator=(const SettingsSave&) = delete;

    // The message for a settings file that refused a write.
    static QString refusedText(const QString& file);
};
