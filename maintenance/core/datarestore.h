// Restore of the data file from a backup, apart from its window.
//
// Nothing is touched before the chosen file has proved to be a sound data file of this
// program: it must open with the current format's password, pass the engine's integrity check,
// hold the catalogue row the login requires and the tables of the current schema, and be
// another file than the data file itself. Then the backup is copied under a scratch name beside
// the data file and checked there; with every other writer of the data file kept out, the data
// file gets a second name (the safety copy: the same file on the disk where the file system
// allows, else a copy), the staged copy is renamed over it in one step, and the connection is
// opened again. When that fails, the safety copy goes back, so the program is never left on a file
// it cannot open. A restore refused because another program was writing changed nothing.
#pragma once

#include "app/core/failurekinds.h"

#include "app/db/connection.h"
#include "app/db/longjob.h"

#include <QHash>

#include <QString>
#include <exception>
#include <functional>

namespace maintenance {

enum class RestoreRefusal {
    None,
    NotFound,       // no ordinary file at the path
    SameAsDataFile, // the data file itself, under this or another name
    NotOpenable,    // another password, or a file whose first page tells nothing (garbage)
    Damaged,        // opens, but fails the integrity check
    NotOurs,        // opens, but lacks the catalogue row or a table or column of the current schema
    Foreign,        // a database of another program (no key)
    OlderDataFile,  // an older version's data file, which is imported instead
};

enum class RestoreResult {
    Restored,           // the data file holds the backup; the connection is open on it
    Refused,            // the chosen file was refused; nothing was touched
    FailedUnchanged,    // failed before the data file was replaced; it is as it was, and open
    FailedSafetyBack,   // the restored file could not be opened; the safety copy is back, and open
    FailedNoConnection, // no file could be opened again; the program must start anew
    Cancelled,          // stopped by 取消 before the swap; the data file is as it was, and open
};

struct RestoreOutcome {
    RestoreResult result = RestoreResult::Refused;
    RestoreRefusal refusal = RestoreRefusal::None;
    // What went wrong, for the log (never holds the password).
    QString detail;
    // Set when the safety copy could not be put back: the file that holds the data as before.
    QString safetyCopyLeft;
    // FailedUnchanged because another program (another copy) was writing the data file.
    bool dataFileBusy = false;
    // The kind of the failure that left the data file unchanged, said with the outcome's text.
    modCommon::FailureKind failure = modCommon::FailureKind::None;
    // The data file the restore was to replace, for the folder a full disk names.
    QString dataFile;
    // stageBackupFile: the checked copy beside the data file, which the swap puts in its place.
    QString staged;
    // stageBackupFile: why the copy's planner figures could not be written anew (the restore goes
    // on with the old ones), for logStatisticsFailure on the window's thread.
    std::exception_ptr statisticsFailure;
};

// The tables and columns of the data file as it is, read on the window's thread for a check that
// runs on another (the shared connection stays on its own thread).
using SchemaColumns = QHash<QString, QStringList>;
SchemaColumns schemaColumns(db::Connection& current);

// Copies the chosen file beside the data file and checks the copy, as checkBackupFile checks a
// file: the bytes checked are the very bytes the swap puts in place, and the chosen file may change
// afterwards without effect. Nothing else is touched. On acceptance, outcome.staged names the copy
// (removeStagedCopy removes it when the user declines); on refusal or failure no copy is left. The
// caller holds a db::JobClaim on the data file for as long as the copy waits for its swap.
// With control, the steps are named there and a stop ends the check (throws, db::isJobStop, the copy
// removed). current: as checkBackupFile's, for the columns the chosen file must have.
RestoreOutcome stageBackupFile(const QString& candidate, const QString& dataFile, const QString& password,
                               const SchemaColumns* current, db::JobControl* control = nullptr);
void removeStagedCopy(const QString& staged);
// Logs the staged outcome's statisticsFailure, when there is one.
void logStatisticsFailure(const RestoreOutcome& staged);

// Checks the chosen file without changing the data file. current, when open, is the connection
// on the data file: the chosen file must have every table and column it has.
RestoreOutcome checkBackupFile(const QString& candidate, const QString& dataFile, const QString& password,
                               db::Connection* current);

// Opens the connection on the data file again; true when it is open afterwards. Tests give one
// that fails.
using ReopenFn = std::function<bool(db::Connection& conn, const QString& dataFile, const QString& password)>;

// Runs the work of the swap (the lock, the safety copy, the rename) and answers true, or false
// when 取消 stopped it; its failure is thrown. The default runs it at once on a thread of its own.
using RunBeside = std::function<bool(const db::LongJob::Work& work)>;

// Replaces the data file (on which conn is open) with a copy stageBackupFile made and checked: the
// second half of restoreDataFile. The copy is removed whatever the result.
RestoreOutcome restoreStaged(db::Connection& conn, const QString& dataFile, const QString& staged,
                             const QString& password, const ReopenFn& reopen = ReopenFn(),
                             const std::function<void()>& beforeSwap = {}, const RunBeside& runBeside = RunBeside());

// Replaces the data file (on which conn is open) with candidate as described above. The default
// reopen is modCommonDB::ConnectionOpen. beforeSwap (tests) runs under the lock, just before the
// restored file takes the data file's name.
RestoreOutcome restoreDataFile(db::Connection& conn, const QString& dataFile, const QString& candidate,
                               const QString& password, const ReopenFn& reopen = ReopenFn(),
                               const std::function<void()>& beforeSwap = {});

// The warning or confirmation the window shows for an outcome.
QString restoreOutcomeText(const RestoreOutcome& outcome);

// Run at start (nothing goes while another copy of the program has a job on the data file, a
// db::JobClaim): removes the scratch copies a killed
// restore left beside the data file (".restore", and the unfinished safety and staged copies
// ".safety.part" and ".restore.part") and a killed backup left in the data folder (".part" beside
// a "*.zid" backup), with their journals; answers how many files went.
int removeRestoreLeftovers(const QString& dataFile);
// The safety copies beside the data file that a restore could not put back or remove. The program
// never deletes or overwrites one (a new one gets a new name); the user decides what becomes of
// it. One that is the data file itself under another name, or equal to it byte for byte, holds
// nothing of its own: it is not listed, and removeRestoreLeftovers removes it.
QStringList leftoverSafetyCopies(const QString& dataFile);
// The restore window's status line naming them; empty when there are none.
QString safetyCopiesNote(const QStringList& copies);

} // namespace maintenance
