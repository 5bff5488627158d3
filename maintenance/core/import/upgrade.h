// Import of the data files of older versions into the current data file, without any window:
// the import window, the command-line program qvimport and the tests call runImport.
//
// Every importer checks the older file first (it opens with its format's password and holds the
// tables and columns that version is read from), then runs the data reset and the whole import
// in one transaction on the current file. On any failure the current file stays exactly as it
// was; success is answered only after the commit.
#pragma once

#include <QString>
#include <functional>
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
    // The user stopped the import; nothing was changed.
    bool cancelled = false;
    // What was imported, or why it failed; never a password and never statement text with values.
    QString message;
};

// Where an import stands, as its listener is told: at the start and the end of every step and
// every few hundred rows in between.
struct ImportStep {
    int index = 0;         // the step's place, from 0
    int count = 0;         // the steps of this import
    QString name;          // "导入邮票" ...
    qint64 rows = 0;       // rows of the step handled so far; once it is finished, the rows it wrote
    bool finished = false; // the step is done and rows is its count
    // False from the start of the last step (the commit) on: it can no longer be stopped, and the
    // listener is told it again between the parts of its work.
    bool cancellable = true;
};
// Answers false to stop the import: it then rolls back and answers a cancelled outcome. Once
// the last step (the commit) has begun the answer is no longer asked for.
using ImportListener = std::function<bool(const ImportStep&)>;

// The importer the version names (5.0 and 5.1 share one), telling listener where it stands.
// current: the open current data file, outside any transaction. oldPath: the older file.
ImportOutcome runImport(OldVersion v, db::Connection& current, const QString& oldPath,
                        const ImportListener& listener = ImportListener());

} // namespace upgrade
