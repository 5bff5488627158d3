// The program's connection to a data file: an SQLCipher database opened with its password.
//
// Every connection runs with foreign keys enforced, synchronous=FULL and the rollback journal,
// so a crash or power cut inside a write leaves the file as it was before the transaction.
// Opening probes the file with a read, because the engine only notices a wrong password, a
// damaged file or a file of another kind at the first read (26 "file is encrypted or is not a
// database", 11 "database disk image is malformed"); open() fails at once instead.
//
// Deriving the key costs tens of milliseconds, so the program opens the data file once and
// keeps the connection.
//
// Statements: one statement per text, values bound to "?" placeholders in order. Failures throw
// DbError with the engine's code and message.
#pragma once

#include "app/core/tablechanges.h"
#include "app/db/recordset.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>
#include <functional>
#include <memory>

struct sqlite3;

namespace db {

// The page size of every keyed data file, part of the file format.
inline constexpr int kCipherPageSize = 4096;

enum class State { Closed, Open };

// A wait for another connection's write, called by the engine each time a statement finds the
// file busy, with how many times it was called before in this wait (0 at its start): sleeps a
// moment and answers true to try again, or answers false, and the statement fails with 5 "database
// is locked". Lets a wait look at something else than the clock, such as a long job's stop.
using BusyWait = std::function<bool(int tries)>;

class Connection {
public:
    Connection();
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // Opens an existing data file. An empty password opens an unkeyed file. Throws DbError; the
    // connection stays closed on failure. busyTimeoutMs: as setBusyTimeout, from the first read on.
    void open(const QString& path, const QString& password, int busyTimeoutMs = 0);
    // The same with wait as the wait for another connection's write from the first read on (the
    // open's own probe included), instead of the engine's plain timeout.
    void open(const QString& path, const QString& password, BusyWait wait);
    // Opens an existing data file for reading only: the engine refuses every write through it.
    void openReadOnly(const QString& path, const QString& password, int busyTimeoutMs = 0);
    // Creates a new, keyed data file; refuses a path that already exists and an empty password.
    void create(const QString& path, const QString& password);
    // Closes the file. Everything the connection held goes with it, so its next open starts
    // afresh; recordsets filled through it keep their rows but can no longer requery.
    void close();
    bool isOpen() const;
    State state() const { return isOpen() ? State::Open : State::Closed; }
    QString path() const;

    // Runs one statement; answers the number of rows it changed.
    int execute(const QString& sql, const QVariantList& params = {});
    // Runs one query and holds all its rows.
    Recordset query(const QString& sql, const QVariantList& params = {});
    // Starts one query and reads none of its rows yet: the caller reads them in steps with
    // fetchMore() (see Recordset); closing the connection ends the reading with the rows read so
    // far. Outside a transaction, on a file on the disk, the statement runs beside the caller's
    // thread, on a connection of its own (it sees what was committed); a write of any connection
    // of this program to the file meanwhile makes it give way and go on after the rows it gave. A
    // wait for its rows inside this connection's own write that holds the file reads the rest here.
    std::shared_ptr<Recordset> openQuery(const QString& sql, const QVariantList& params = {});
    // As openQuery, for rows that must all be of one state of the file (a print-out and its
    // count): a write while they are read beside never leaves some rows from before it and some
    // from after. Beside the caller's thread they are handed over as they are read; a write
    // meanwhile makes the read start over after it, and the rows taken before it are dropped from
    // the recordset (its fillStamp changes) as the first rows of the new run are taken.
    std::shared_ptr<Recordset> openWholeQuery(const QString& sql, const QVariantList& params = {});
    // How many statements still run beside this connection (a test's view).
    int readsBeside() const;
    // Rows read beside this connection and not yet taken (a test's view).
    int rowsHeldBeside() const;
    // The connections kept for the next reads beside close: each plans with the engine's figures
    // it read when it opened, and the figures were refreshed (reloadQueryStatistics).
    void closeKeptReadConnections();
    // The first column of the first row; an invalid QVariant when there is no row.
    QVariant scalar(const QString& sql, const QVariantList& params = {});
    // Runs a text of several statements in order, for the schema files only: it binds nothing,
    // so it must never see a value from outside the program.
    void executeScript(const QString& script);
    qint64 lastInsertId() const;
    // How long a statement waits for another connection to the same file to end its read or write
    // before it fails with 5 "database is locked"; 0, as opened, fails at once.
    void setBusyTimeout(int ms);
    // The same wait as a call of the caller's own (see BusyWait); it replaces the timeout, and a
    // timeout set afterwards replaces it. Empty: fails at once.
    void setBusyWait(BusyWait wait);
    // The plain timeout last set (0 with a wait of the caller's own, or none).
    int busyTimeout() const;
    // Whether a statement meeting another connection's write waits at all (a timeout or a wait).
    bool waitsWhenBusy() const;

    // Transactions: one at a time; prefer the Transaction guard, which rolls back when a scope
    // is left without commit. Every write to a file that another program replaced, moved or
    // deleted since it was opened here is refused (number 8, modCommon::kDataFileReplacedSysText);
    // a transaction is refused before it begins.
    void beginTransaction();
    void commit();
    // Rolls back when a transaction is open (the engine ends some transactions by itself after
    // a failure); otherwise nothing.
    void rollback();
    bool inTransaction() const;
    // True when the open file no longer bears the name it was opened under (another program put
    // another file in its place, moved or deleted it): what was written here since went with it.
    bool fileReplaced() const;
    // True when the engine opened the file for reading only: the file, its folder or its disk
    // cannot be written (a read-only file, an immutable one, a read-only mount), or it was opened
    // with openReadOnly.
    bool isReadOnly() const;

    // --- Schema ----------------------------------------------------------------------------------
    // True when a table or view of that name exists (name without regard to case).
    bool hasTable(const QString& table);
    // The column names of a table or view as the schema spells them; empty when there is none.
    QStringList columnNames(const QString& table);
    // The column's name as the schema spells it; empty when the table has no such column.
    QString schemaColumn(const QString& table, const QString& column);

    // The tables (lower case) whose columns the statement reads, a view read through to the tables
    // it reads, as the engine names them while it prepares the statement: what a list or a pane
    // shows of its query changes only where one of them is written. (A table the statement only
    // counts, reading no column of it, the engine does not name.) Prepared here once per text and
    // schema, and only prepared; asked again it costs a lookup. A blank text reads nothing.
    // Throws DbError.
    QStringList tablesRead(const QString& sql);
    // The collation the engine orders the statement's result column by ("BINARY", "NOCASE",
    // "RTRIM"), learnt from the table column it reads (through a view too); "BINARY" for a column
    // computed or not found. Only prepared. Throws DbError.
    QString resultCollation(const QString& sql, const QString& column);
    // Two texts compared as the engine's collation compares them: BINARY by their UTF-8 bytes,
    // NOCASE folding the ASCII letters alone, RTRIM without trailing spaces (-1, 0, 1).
    static int collate(const QString& a, const QString& b, const QString& collation);

    // --- Keyed row edits, in place of editing through an updatable recordset ------------------
    // Table and column names must exist in the schema (3265 otherwise); they are quoted as
    // identifiers and the values bound. insertRow answers the new row's rowid, the others the
    // number of rows changed.
    qint64 insertRow(const QString& table, const QVariantMap& values);
    int updateRow(const QString& table, const QString& keyColumn, const QVariant& keyValue, const QVariantMap& values);

    // --- Whole-file operations -------------------------------------------------------------------
    // Writes a complete copy of the open file to destPath, keyed with destPassword. The copy goes
    // through the cipher's own export: the engine's backup API would write an unencrypted copy
    // into a destination without a key. Refuses an existing destination and an empty password,
    // and cannot run inside a transaction.
    void exportCopy(const QString& destPath, const QString& destPassword);
    // The problems PRAGMA integrity_check and foreign_key_check report; empty when the file is
    // sound.
    QStringList checkIntegrity();
    // The problems PRAGMA quick_check reports, or the engine's refusal to read a page on the way
    // (a page that fails the cipher's check is "database disk image is malformed"); empty when
    // every page in use reads and holds a sound tree. Cheaper than checkIntegrity: indexes are not
    // matched with their rows nor foreign keys followed. A file another connection keeps locked for
    // its write past the busy wait is no damage: that failure is thrown (DbError 5 or 6).
    QStringList quickCheck();
    // The file's size in pages as the engine counts it (PRAGMA page_count); -1 when it cannot be
    // read.
    qint64 pageCount();

    // The engine handle, for the few callers that measure or extend the layer itself.
    sqlite3* handle() const;

    // --- What the writes changed -----------------------------------------------------------------
    // After every commit through this connection (a statement run outside a transaction commits by
    // itself), listener hears once which tables and rows the transaction inserted, updated or
    // deleted, as the engine reports them: a writer needs no code of its own to be followed. What a
    // rollback undid is never told. The listener is kept for every file the connection opens later;
    // a null one stops the telling. A write the listener makes is told after it returns.
    using ChangeListener = std::function<void(const TableChanges&)>;
    void setChangeListener(ChangeListener listener);
    // Tells the listener what has committed and is still untold. Every statement run here does so
    // itself; a writer that steps statements of its own (PreparedStatement) calls it after each run.
    void deliverChanges();
    // What another connection of this program committed to this connection's file (a long job's
    // own connection beside the window): told to this connection's listener as its own commits are,
    // so that whatever follows this connection's writes follows that write too.
    void tellCommitted(const TableChanges& changes);

private:
    friend class QuietWrites;
    friend class HoldChanges;
    void watchChanges(detail::Handle& handle);
    void openHandle(const QString& path, const QString& password, int flags, int busyTimeoutMs = 0, BusyWait wait = {});
    std::shared_ptr<Recordset> startQuery(const QString& sql, const QVariantList& params, bool whole);
    sqlite3* requireDb() const;
    // The pages of zeros (zeroPages) among the pages the check run by check reads: a free page
    // the file keeps for later use holds nothing, and zeros there are no damage.
    QStringList zeroPagesInUse(const std::function<void()>& check);
    QString requireTable(const QString& table);
    QString requireColumn(const QString& table, const QString& column);

    std::shared_ptr<detail::Handle> m_handle;
    ChangeListener m_changeListener;
};

// While one lives, the connection's writes are told to no listener: the reads that write (the
// planner's figures, what a window keeps of itself) change nothing a window shows.
class QuietWrites {
public:
    explicit QuietWrites(Connection& conn);
    ~QuietWrites();
    QuietWrites(const QuietWrites&) = delete;
    QuietWrites& operator=(const QuietWrites&) = delete;

private:
    std::weak_ptr<detail::Handle> m_handle;
};

// While one lives, what the connection's writes commit is kept from the listener, and told once
// the outermost one ends: a writer that does more after its write (records what it wrote, by the
// row of a list) is not followed half-way through, by its own window least of all.
class HoldChanges {
public:
    explicit HoldChanges(Connection& conn);
    ~HoldChanges();
    HoldChanges(const HoldChanges&) = delete;
    HoldChanges& operator=(const HoldChanges&) = delete;

private:
    Connection& m_conn;
    std::weak_ptr<detail::Handle> m_handle;
};

// Guard for one transaction: begins it, and rolls it back when the scope is left without
// commit() (an early return, a declined question, an exception).
class Transaction {
public:
    explicit Transaction(Connection& conn);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    void commit();
    void rollback();

private:
    Connection& m_conn;
    bool m_active = false;
};

} // namespace db
