// Import of the data files of older versions into the current data file, without any window:
// the import window, the command-line program qvimport and the tests call these.
//
// Every importer checks the older file first (it opens with its format's password and holds the
// tables and columns that version is read from), then runs the data reset and the whole import
// in one transaction on the current file. On any failure the current file stays exactly as it
// was; success is answered only after the commit.
#pragma once

#include <QString>
#include <optional>

namespace db {
class Connection;
}

namespace upgrade {

enum class OldVersion { V55, V52, V51, V50, V4x, V35 };

// "5.5", "5.2", "5.1", "5.0", "4.x" (also "4.X") and "3.5"; nothing for any other text.
std::optional<OldVersion> parseVersion(const QString& text);
// The version as the user chooses it: "5.5" ... "3.5".
QString versionText(OldVersion v);

struct ImportOutcome {
    bool ok = false;
    // What was imported, or why it failed; never a password and never statement text with values.
    QString message;
};

// current: the open current data file, outside any transaction. oldPath: the older file.
ImportOutcome UpgradeFromV55(db::Connection& current, const QString& oldPath);
ImportOutcome UpgradeFromV52(db::Connection& current, const QString& oldPath);
// 5.0 and 5.1 files.
ImportOutcome UpgradeFromV50(db::Connection& current, const QString& oldPath);
ImportOutcome UpgradeFromV4x(db::Connection& current, const QString& oldPath);

// The importer the version names (5.0 and 5.1 share one). 3.5 files are answered with a failure
// until their importer exists.
ImportOutcome runImport(OldVersion v, db::Connection& current, const QString& oldPath);

} // namespace upgrade
