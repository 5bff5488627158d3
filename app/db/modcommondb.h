// The shared database connection and the small query helpers every subsystem uses.
//
// All routines here are silent: a failure writes one log line under the routine's own context
// and answers False, 0 or nothing; the caller decides what to show. One routine of the namespace
// lives with the main window whose child windows it asks about: canOperateDatabase (shell/frmmain.h).
#pragma once

#include "app/db/connection.h"
#include "app/db/recordset.h"
#include "app/db/sqltext.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>

namespace db {
class JobControl;
}

namespace modCommonDB {

// How long a connection waits for another connection's lock on the data file (the statistics
// refresh's step, another copy of the program on this or another account reading or writing)
// before it fails with "database is locked": as long as a user waits for a click to take. The
// shared connection waits so long from the login's first read on and at every write; so does an
// import into any data file.
inline constexpr int kSharedBusyWaitMs = 5000;

// True when path names a regular file (through any symbolic link). A pipe at a data file's path
// would block the engine's open until something writes into it, and a folder or a device is no
// data file: each is refused before anything opens it. Never opens the path.
bool isRegularFile(const QString& path);

// The program's one connection. The same object for the whole run; closing it drops everything
// it held, so after ConnectionClose it behaves as a new connection. It and every function here
// that reads it unasked (marked "on the shared connection") are defined in qv_conn (app/conn),
// which the windows and the shell link and no core does: a core that reaches it does not link.
db::Connection& gConn();

// What the shared connection asks of the functions below that take any connection: its wait for
// another connection's lock, the password it was opened with, a step before it closes. Set once,
// by gConn; none of this hands the connection out.
struct SharedRole {
    int busyWaitMs = 0;
    std::function<void(const QString& password)> opened;
    std::function<void()> closing;
};
void setSharedRole(const db::Connection& conn, SharedRole role);

// True when the connection is open afterwards. An open connection answers True at once, on
// whatever file it is open on. A missing file answers false with nothing shown or logged (the
// caller warns with missingDataFileText()); any other failure (wrong password, damaged file, not
// a data file) is logged without a window. The password never
// reaches the log. An empty password opens an unkeyed file.
// Nothing is written into the file before it has passed Connection::quickCheck: a file that
// opens but is damaged is closed again unchanged, and damage (when given) receives what the check
// found. A sound file made by an earlier build is then brought to the present tables
// (bringSchemaUpToDate).
bool ConnectionOpen(db::Connection& conn, const QString& path, const QString& password, QString* damage = nullptr);
// ConnectionOpen in two halves, for a caller that checks the file on another thread
// (db::DataFileCheck) and reads it meanwhile: the open alone, which writes nothing, then the
// check's verdict, which closes a damaged file unchanged (damage as above) or runs the schema
// step on a sound one. Nothing may be written in between.
bool ConnectionOpenUnchecked(db::Connection& conn, const QString& path, const QString& password);
bool ConnectionTakeVerdict(db::Connection& conn, const QStringList& problems, QString* damage = nullptr);
// The warning for a data file that opens but is damaged: the file, what the check found (its
// first lines) and that nothing was changed.
QString damagedDataFileText(const QString& path, const QString& damage);
// One finding of the file's check (Connection::quickCheck) in the program's words: which page and
// which part of the file (a page of records and the record, a page of a long text or picture, the
// list of free pages, an index), never the engine's English; empty for the check's headings.
QString damageSaid(const QString& finding);
// The same for a command that refused to run on a damaged data file: "数据文件已损坏，" and what was
// refused and left unchanged (refused), the file, what the check found, and what to do (advice).
QString damagedDataFileRefusalText(const QString& refused, const QString& path, const QString& damage,
                                   const QString& advice);
// The warning for a data file that is not there: "Database not existed!".
QString missingDataFileText();
// Runs the schema steps an open file needs; a failing step is logged and leaves the file as it
// was, still usable.
void bringSchemaUpToDate(db::Connection& conn);
// Closes an open connection; a closed one is left alone. Closing the shared one first stops the
// statistics refresh on its file.
void ConnectionClose(db::Connection& conn);

// On the shared connection: checks the query planner's figures of the shared connection's file, and refreshes them when
// stale, on a connection of its own on a worker thread (db::BackgroundQueryStatistics), so the
// caller's window never waits for it. The shared connection waits meanwhile for the worker's short
// writes instead of failing. One refresh at a time: a second start while one works does nothing.
void startQueryStatisticsRefresh();
// True once the refresh started last has ended (or none was started). Its new figures are then in
// use on the shared connection, and a failure has been logged: old figures only make some lists
// slower.
bool queryStatisticsRefreshDone();
// Ends a refresh under way at once; figures it had not yet written wait for the next refresh.
// For a command that hands the shared connection to a thread of its own: the main window's watch
// would otherwise take the figures into use on that connection from its own thread meanwhile.
void stopQueryStatisticsRefresh();
// On the shared connection: what opens a long job's own connection to the shared connection's data
// file with the key it was opened with, waiting for another connection's write as the shared
// connection does and no longer once the job is asked to stop (db::openForJob). Taken on the
// window's thread while the shared connection is open (DbError 3704 when it is not), called on the
// job's.
std::function<void(db::Connection& conn, db::JobControl& control)> jobConnectionOpener();
// Closes an open recordset and keeps the object.
void RecordSetClose(db::Recordset& rs);

// 0 when the recordset has no current row; otherwise its record count, leaving it on the first
// row.
qint32 getRecordCount(db::Recordset& rs);

// The number of rows of table whose field equals value, optionally leaving out the rows whose
// exclusionField equals exclusionValue; on the shared connection. Table and field names must be
// a table (or view) and its columns in the schema; anything else is refused (logged, 0). The
// values are bound: a text is compared as text, a non-text value must be a number. Answers 0 on
// any failure.
qint32 getCountByField(const QString& table, const QString& field, const QString& value, bool valueIsText,
                       bool withExclusion = false, const QString& exclusionField = QString(),
                       const QVariant& exclusionValue = QVariant(), bool exclusionIsText = false);

// The shape of the check functions: whether the query (a SELECT, built by query so that a text
// that is no number fails inside the check) finds any row, on the shared connection. When it
// cannot answer, the failure is logged under context and the answer is `unknown`: the checks in
// front of a delete answer "in use", so nothing is deleted on a guess. The feature cores name
// their connection; the form without one reads the shared connection.
bool existsOr(db::Connection& conn, bool unknown, const QString& context, const std::function<SqlText()>& query);
bool existsOr(bool unknown, const QString& context, const std::function<SqlText()>& query);

} // namespace modCommonDB
