// Reads beside the window: a list's statement stepped on a thread of its own, over a connection of
// its own to the same file, its rows handed over in chunks. Nothing outside app/db includes this
// file; Recordset and Connection are its users.
//
// A list whose first screen needs a scan of the whole table (a search that finds two stamps) took
// the window's thread for that scan in one step of the statement; here the scan runs beside it and
// the window takes the rows when they come.
//
// The data file keeps the rollback journal, in which a read holds the file against a commit: the
// window's connection, kept waiting by a read of its own beside it, asks that read to give way
// (Connection's busy handler). The read then ends its statement, lets the write through, runs the
// statement again and goes on after the rows it handed over (see SideRead::run).
#pragma once

#include "app/db/recordset.h"

#include <QByteArray>
#include <QString>
#include <QVariantList>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

struct sqlite3;

namespace db {
class Connection;
}

namespace db::detail {

class SideReads;

// One read beside the window; shared by the recordset that takes its rows and the thread that
// reads them.
class SideRead {
public:
    SideRead(QString sql, QVariantList params) : m_sql(std::move(sql)), m_params(std::move(params)) {}

    // Moves up to maxRows rows read into rows (they go at its end); answers how many. wait: until
    // that many came or the read ended. Throws the read's failure once its rows are all taken.
    int take(Recordset& rows, int maxRows, bool wait);
    // Waits until rows are waiting to be taken, or the read ended, but no longer than the engine
    // takes for work of about ms on a quiet machine (counted in the engine's steps, so that a
    // loaded machine, which stretches the time, gives the same rows; opening the connection is not
    // counted).
    void waitFor(int rows, int ms);
    // True when every row has been taken and the read has ended.
    bool ended();
    // The statement ends at its next look (a newer read took its place, the rows were dropped).
    void stop();
    // A write of the window's connection waits for this read's hold of the file.
    void giveWay();
    bool running() const { return !m_finished; }
    // Stopped before its end (its rows dropped, its connection closed).
    bool stopped() const { return m_stop; }

private:
    friend class SideReads;
    void run(SideReads& pool, sqlite3* db);
    void hand(Recordset& chunk, int* handed);
    static int look(void* self);
    static int waitForLock(void* self, int count);

    const QString m_sql;
    const QVariantList m_params;
    std::mutex m_mutex;
    std::condition_variable m_cond;
    std::deque<Recordset> m_chunks; // rows read and not taken
    int m_frontTaken = 0;           // rows of the first chunk taken already
    int m_waiting = 0;              // rows in m_chunks
    bool m_stepping = false;        // the statement runs (the connection is open)
    bool m_done = false;            // no more rows come
    int m_failure = 0;              // the engine's code when the read failed
    QString m_failureText;
    std::atomic<bool> m_stop{false}, m_giveWay{false}, m_finished{false};
    std::atomic<int> m_looks{0}; // the engine's looks at the flags so far
};

// The reads beside one connection of the window: the file's path and key to open connections of
// their own, the connections kept for the next read, the threads.
class SideReads {
public:
    SideReads(QString path, const QString& password, int busyMs);
    ~SideReads();
    SideReads(const SideReads&) = delete;
    SideReads& operator=(const SideReads&) = delete;

    std::shared_ptr<SideRead> start(const QString& sql, const QVariantList& params);
    // Every read running gives way to a write.
    void askToGiveWay();
    bool anyRunning();
    int running();
    // Stops every read and waits for its thread; closes the kept connections.
    void close();
    int busyMs() const { return m_busyMs; }
    void setBusyMs(int ms) { m_busyMs = ms; }

private:
    friend class SideRead;
    std::unique_ptr<Connection> takeConnection();
    void giveBack(std::unique_ptr<Connection> conn);
    void reapLocked();

    const QString m_path;
    QByteArray m_key;
    std::atomic<int> m_busyMs;
    std::mutex m_mutex;
    bool m_closed = false;
    std::vector<std::unique_ptr<Connection>> m_idle;
    struct Running {
        std::shared_ptr<SideRead> read;
        std::thread thread;
    };
    std::vector<Running> m_reads;
};

} // namespace db::detail
