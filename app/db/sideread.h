// Reads beside the window: a list's statement stepped on a thread of its own, over a connection of
// its own to the same file, its rows handed over in chunks. Nothing outside app/db includes this
// file; Recordset and Connection are its users.
//
// A list whose first screen needs a scan of the whole table (a search that finds two stamps) took
// the window's thread for that scan in one step of the statement; here the scan runs beside it and
// the window takes the rows when they come.
//
// The data file keeps the rollback journal, in which a read holds the file against a commit: a
// connection of this program that writes and finds the file held (the window's own, a long job's)
// asks every read of that file to give way (Connection's busy handler, SideReads::askToGiveWayOn).
// The read then ends its statement, lets the write through, runs the statement again and goes on
// after the rows it handed over (see SideRead::run); a read of one state (a print-out) starts over,
// and the rows it handed are dropped where they were taken.
// A read gives way a few times only, so that one under a stream of writes still ends; the writes
// after that wait for it as long as their own wait. A read that runs far ahead of the window lets
// go of the file while it waits for the window to take its rows, so that another copy of the
// program can commit meanwhile.
//
// The window never waits for a read that cannot go on: while the window's own connection keeps
// new reads out (its write holds the file), a read held up ends beside and the window reads the
// rest itself, on its own connection, as it read everything before reads went beside. A read that
// cannot run beside at all (its connection does not open, finds another file than the window's,
// or cannot prepare the statement) is read by the window in steps.
#pragma once

#include "app/db/recordset.h"

#include "app/db/pagecheck.h"
#include <QByteArray>
#include <QString>
#include <QVariantList>

#include <QElapsedTimer>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <exception>
#include <limits>
#include <memory>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace db {
class Connection;
}

namespace db::detail {

class SideReads;
struct Handle;

// The rows a statement handed over before it ran again, met again as it reruns: a row is known by
// the print of its cells, rows alike counted as many times as they were handed. Rows before the
// last handed row met again were handed too, or are the write's (the list's to follow); the rows
// after it are new, but for handed rows met only there: the engine may order rows that tie
// otherwise on its second run (another connection, figures refreshed meanwhile), so every handed
// row is known until the statement's end.
class Resume {
public:
    Resume() = default;
    explicit Resume(const std::vector<quint64>& handed);
    // True while the last handed row is still to be met.
    bool on() const { return m_lastLeft > 0; }
    // The row of this print was handed before and not yet met as often as handed (it is met now):
    // true, and it is not handed again.
    bool meet(quint64 print);

private:
    std::unordered_map<quint64, int> m_left; // handed rows not met again, by print
    quint64 m_last = 0;                      // the last handed row's print
    int m_lastLeft = 0;                      // its rows not met again
};

// One read beside the window; shared by the recordset that takes its rows and the thread that
// reads them.
class SideRead {
public:
    // whole: the rows are of one state of the file: a write that lands while they are read makes
    // the read start over, and its taker drops the rows it took before it takes the new ones.
    // busyMs: how long the read waits for another connection's lock, as the window's connection
    // would; file: the file the window's connection reads (a connection of the read's own that
    // finds another there does not read it).
    SideRead(QString sql, QVariantList params, bool whole, int busyMs, FileId file)
        : m_sql(std::move(sql)), m_params(std::move(params)), m_whole(whole), m_busyMs(busyMs), m_file(file) {}

    // Moves up to maxRows rows read into rows (they go at its end); answers how many. wait: until
    // that many came or the read ended; then owner is the connection of the waiting thread, and
    // when its write keeps new reads out while this read waits for a lock, the read ends here and
    // the rest is read on owner. Throws the read's failure, whatever it was, once its rows are all
    // taken.
    int take(Recordset& rows, int maxRows, bool wait, sqlite3* owner);
    // Waits until rows are waiting to be taken, or the read ended, but no longer than the engine
    // takes for work of about ms on a quiet machine (counted in the engine's steps, so that a
    // loaded machine, which stretches the time, gives the same rows; opening the connection is not
    // counted), and never longer than ten times ms; a read held up by a lock as long as the
    // window's own read would wait for it, but not at all while owner's write keeps the read out.
    // The waiting thread sleeps meanwhile.
    void waitFor(int rows, int ms, sqlite3* owner);
    // True when every row has been taken and the read has ended.
    bool ended();
    // The statement ends at its next look and the rows not taken are dropped (a newer read took
    // its place, the rows were dropped).
    void stop();
    // A write waits for this read's hold of the file: true when the read holds it and gives way
    // (it gives way a few times only).
    bool giveWay();
    bool running() const { return !m_finished; }
    // Stopped before its end (its rows dropped, its connection closed).
    bool stopped() const { return m_stop; }
    // The statement cannot run beside (its connection did not open, found another file, or could
    // not prepare it) and handed nothing: see readOn.
    bool cannotRunBeside() const { return m_cannotRun; }
    // Reads the statement on the owner's connection instead, in steps, up to maxRows rows now (for
    // a read that was never prepared beside and handed nothing).
    int readOn(Recordset& rows, Handle& owner, int maxRows);
    // Rows read and not yet taken (a test's view).
    int waiting();

    // On the read's own thread, while its connection opens: the wait for a write's lock ends when
    // the read is no longer wanted, and tells a waiting window that the read is held up.
    static bool currentEnds();
    static void currentHeldUp();

private:
    friend class SideReads;
    void run(sqlite3* db);
    // Under m_mutex: a read of one state ran again since the taker took rows: they go.
    void startOver(Recordset& rows);
    void hand(Recordset& chunk, int* handed);
    // The thread ends (stop, endHere): the statement is to end at its next look.
    bool over() const { return m_stop || m_endHere; }
    void setHeldUp(bool heldUp);
    void fail(std::exception_ptr failure);
    // The statement lets go of the file (reset), and runs again from its first row when stepped.
    void letGo(sqlite3_stmt* stmt);
    // The read ends beside; the rows it handed over are taken into rows and the rest is read on
    // owner, from its statement run again. Answers the rows added to rows.
    int readRestOn(Recordset& rows, sqlite3* owner);
    static int look(void* self);
    static int waitForLock(void* self, int count);

    const QString m_sql;
    const QVariantList m_params;
    const bool m_whole;
    const int m_busyMs;
    const FileId m_file;
    std::mutex m_mutex;
    std::condition_variable m_cond;
    std::deque<Recordset> m_chunks;      // rows read and not taken
    int m_frontTaken = 0;                // rows of the first chunk taken already
    int m_waiting = 0;                   // rows in m_chunks
    bool m_stepping = false;             // the statement runs (the connection is open)
    bool m_done = false;                 // no more rows come
    std::exception_ptr m_failure;        // why the read failed, whatever was thrown
    std::vector<quint64> m_handedPrints; // after endHere: the rows handed over, in their order
    std::atomic<bool> m_stop{false}, m_endHere{false}, m_giveWay{false}, m_finished{false};
    std::atomic<bool> m_heldUp{false}; // waiting for a write's lock
    std::atomic<bool> m_cannotRun{false};
    std::atomic<bool> m_holds{false};   // the statement runs and holds the file
    std::atomic<bool> m_gaveWay{false}; // gave way and has not run again since: its wait is the writer's
    std::atomic<int> m_restarts{0};     // times it gave way
    QElapsedTimer m_busyClock;          // since the present wait for a lock began (the read's thread)
    std::atomic<int> m_looks{0};        // the engine's looks at the flags so far
    int m_startedOver = 0;              // times a read of one state ran again after handing rows
    int m_takenStart = 0;               // the run of the rows the taker holds (under m_mutex)
    std::atomic<int> m_looksWanted{std::numeric_limits<int>::max()}; // the look that wakes a waiting window
};

// The reads beside one connection of the window: the file's path and key to open connections of
// their own, the connections kept for the next read, the threads.
class SideReads {
public:
    // file: the file the window's connection reads (see SideRead).
    SideReads(QString path, const QString& password, int busyMs, FileId file);
    ~SideReads();
    SideReads(const SideReads&) = delete;
    SideReads& operator=(const SideReads&) = delete;

    std::shared_ptr<SideRead> start(const QString& sql, const QVariantList& params, bool whole);
    // Every read running beside any connection of this program to the file at path gives way to a
    // write; true when one held the file and gives way.
    static bool askToGiveWayOn(const QString& path);
    // The connections kept for the next reads close: the engine's figures for planning were
    // refreshed, and a connection plans with those it read when it opened.
    void dropKept();
    int running();
    // Rows read beside and not yet taken, over every read still kept (a test's view).
    int rowsHeld();
    // Stops every read and waits for its thread; closes the kept connections.
    void close();
    int busyMs() const { return m_busyMs; }
    void setBusyMs(int ms) { m_busyMs = ms; }

private:
    friend class SideRead;
    // A connection kept for the next read, of the figures of generation.
    struct Kept {
        std::unique_ptr<Connection> conn;
        int generation = 0;
    };
    Kept takeConnection(SideRead& read);
    void giveBack(Kept kept);
    void reapLocked();
    bool askToGiveWay();

    const QString m_path;
    const QString m_filePath; // the file itself, however the path names it
    const FileId m_file;
    QByteArray m_key;
    std::atomic<int> m_busyMs;
    std::mutex m_mutex;
    bool m_closed = false;
    int m_generation = 0; // counts dropKept: a connection of an earlier one is not kept
    std::vector<Kept> m_idle;
    struct Running {
        std::shared_ptr<SideRead> read;
        std::thread thread;
    };
    std::vector<Running> m_reads;
};

} // namespace db::detail
