// Internals of the database layer shared by Connection and Recordset: the engine handle and
// statement preparation. Nothing outside app/db includes this file.
#pragma once

#include <sqlite3.h>

#include <QElapsedTimer>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <functional>
#include <memory>
#include <vector>

namespace db {
class Recordset;
}

namespace db::detail {

struct ChangeWatch;
class SideReads;

struct StmtDeleter {
    void operator()(sqlite3_stmt* stmt) const { sqlite3_finalize(stmt); }
};
using StmtPtr = std::unique_ptr<sqlite3_stmt, StmtDeleter>;

// One open engine connection. Connection owns it; recordsets hold a weak reference so that a
// requery after the connection was closed fails instead of reaching a newer file.
struct Handle {
    sqlite3* db = nullptr;
    QString path;
    // Recordsets still reading rows in steps; their statements must end before the file closes.
    std::vector<std::weak_ptr<Recordset>> pending;
    void addPending(std::weak_ptr<Recordset> rs);
    // Reads the rest of every pending recordset, where a statement cannot run beside a read (a
    // file detached, a write refused because another connection waits for this read to end).
    void finishPending();
    // True while some recordset still has rows to read.
    bool hasPending() const;

    // Read statements kept prepared: a window runs the same few reads for every row the user
    // moves to (a stamp's fields, its trades, its prices), and preparing a read of a view costs
    // more than running it. Only statements that write nothing are kept; one in use is out of
    // the store, so the same text run inside it is prepared anew.
    StmtPtr takeRead(const QString& sql);
    void giveBackRead(const QString& sql, StmtPtr stmt);
    std::vector<std::pair<QString, StmtPtr>> keptReads; // the last used first

    // The reads of lists beside the window's thread, on connections of their own to this file
    // (sideread.h); none for a file in memory or one opened for reading only.
    std::unique_ptr<SideReads> sideReads;
    // True when a list's statement may run beside: it only reads, and no transaction of this
    // connection holds writes that a connection of its own would not see.
    bool canReadBeside(sqlite3_stmt* stmt) const;
    // How long a statement waits for another connection's lock (Connection::setBusyTimeout), and
    // since when the present wait lasts.
    int busyMs = 0;
    QElapsedTimer busyClock;
    // Since when the present wait is the connection's own (no read beside of this program held the
    // file).
    QElapsedTimer ownWaitClock;
    // The wait for another connection's write of the caller's own (Connection::setBusyWait), in
    // place of busyMs when set.
    std::function<bool(int)> busyWait;

    // What the writes change, while someone listens (Connection::setChangeListener).
    std::unique_ptr<ChangeWatch> watch;
    // The engine function through which the keys of rows deleted reach the watch is registered
    // (changedrecords.h).
    bool keysLeftFunction = false;

    // The tables each statement text reads, as the engine named them while preparing it
    // (Connection::tablesRead), learnt under the schema of that version.
    QHash<QString, QStringList> tablesRead;
    qint64 tablesReadSchema = -1;

    ~Handle();
};

// True when the main file of db no longer bears the name it was opened under (another file was
// put in its place, or it was moved or deleted), judged by the file's identity on the disk.
bool mainFileMoved(sqlite3* db);

// Throws DbError with the engine's primary code and message; a write refused because the file was
// replaced, moved or deleted carries modCommon::kDataFileReplacedSysText instead, and a page of
// zeros refused as damage (pagecheck.h) adds the page to the engine's "malformed".
[[noreturn]] void throwEngine(sqlite3* db, int rc);

// Prepares exactly one statement; a text holding a second statement (or none) is refused.
StmtPtr prepareSingle(sqlite3* db, const QString& sql);

// Binds the values to the statement's "?" placeholders in order; the counts must agree.
void bindAll(sqlite3* db, sqlite3_stmt* stmt, const QVariantList& params);
// Throws unless the statement takes exactly given values.
void checkValueCount(sqlite3_stmt* stmt, qsizetype given);
// Binds one value (slot from 1) as bindAll does: NULL, a whole number, a real, a blob or a text.
void bindValue(sqlite3* db, sqlite3_stmt* stmt, int slot, const QVariant& v);

// Steps until the statement is done, ignoring rows.
void runToEnd(sqlite3* db, sqlite3_stmt* stmt);

// True when text holds only blanks, semicolons and comments.
bool onlySeparators(const char* text);

} // namespace db::detail
