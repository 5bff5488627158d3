// The statistics the engine's query planner reads (sqlite_stat1): how many rows each table holds
// and how many rows one value of each index finds. Without them the planner guesses, and for a
// class of 1,000 stamps among 100,000 it walks every price row of the current set instead of the
// class's stamps.
//
// The figures are written when the data file is built, and must be written again after anything
// that changes the data in bulk: compaction, restore and the import of older files call
// refreshQueryStatistics on the connection of the file they made.
#pragma once

#include <QString>
#include <QStringList>
#include <atomic>
#include <chrono>
#include <exception>
#include <mutex>
#include <thread>

struct sqlite3;

namespace db {

class Connection;

// Counts the rows of every table and index of the open file and stores the figures in it. Runs
// outside a transaction or inside the caller's; throws DbError.
void refreshQueryStatistics(Connection& conn);

// Stamps are added one by one over the years, so the figures written when the file was built (a
// catalogue of a dozen stamps) stop describing it. Refreshes them when any table holds less than
// half or more than twice the rows the figures of any of its indexes describe (and at least 500
// rows differ), when the stamps have none, or when a table of 500 rows or more has none.
// Answers whether it refreshed. Counting the rows of every table takes some tens of milliseconds
// at 300,000 stamps; the refresh itself about as long as reading the whole list once. Throws
// DbError.
bool refreshQueryStatisticsIfStale(Connection& conn);
// The test alone: whether the figures describe tables of another size, as above.
bool queryStatisticsStale(Connection& conn);

// The same check and refresh in short steps, for a window that must stay live meanwhile: the
// first step counts the stamps, each further one refreshes the figures of one index (or of one
// table without any). At 300,000 stamps the whole refresh takes one to two seconds and its
// longest step (the largest index) a few hundred milliseconds, read from the disk; the window
// answers between the steps. The connection must outlive the steps.
class QueryStatisticsSteps {
public:
    // whole: refresh every figure whatever the check finds (after a change in bulk).
    explicit QueryStatisticsSteps(Connection& conn, bool whole = false) : m_conn(conn), m_whole(whole) {}
    // Runs the next step; false once nothing is left (then and after, it does nothing). Throws
    // DbError; the steps after the failed one stay to be run.
    bool step();
    // Whether the check found the figures stale (and the steps refresh them).
    bool refreshing() const { return m_refreshed; }

private:
    Connection& m_conn;
    bool m_whole = false;
    bool m_checked = false;
    bool m_done = false;
    bool m_refreshed = false;
    QStringList m_left; // indexes, and tables without any, whose figures are still to be written
};

// The same check and refresh on a connection of its own on a worker thread, for a window that must
// not wait even for one step: counting the stamps and reading an index of a large file from the
// disk take hundreds of milliseconds each. The worker's connection waits for the other's writes
// and the other must wait for the worker's (Connection::setBusyTimeout), each ANALYZE step being
// one short write. Another connection's query planner goes on with the figures it read until it
// reloads them (reloadQueryStatistics).
class BackgroundQueryStatistics {
public:
    // Starts at once on the file at path, opened with password.
    BackgroundQueryStatistics(const QString& path, const QString& password);
    // Stops the work, as stop().
    ~BackgroundQueryStatistics();
    BackgroundQueryStatistics(const BackgroundQueryStatistics&) = delete;
    BackgroundQueryStatistics& operator=(const BackgroundQueryStatistics&) = delete;

    // The work has ended: every step run, nothing to do, stopped or failed.
    bool finished() const { return m_finished; }
    // Once finished: whether figures were written (the check found them stale), and the failure
    // that ended the work early (null when none). Figures written before a failure stay.
    bool refreshed() const;
    std::exception_ptr failure() const;
    // Ends the work at once (the step under way is interrupted and undone) and waits for the worker.
    void stop();

private:
    void run(const QString& path, const QString& password);
    // The worker connection's wait for another connection's write: retries every few milliseconds
    // until the write ends, a stop is asked or the wait has lasted too long.
    bool waitForWriter(int tries);

    mutable std::mutex m_mutex;
    sqlite3* m_db = nullptr; // the worker's, while open: stop() interrupts it
    bool m_refreshed = false;
    std::exception_ptr m_failure;
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_finished{false};
    std::chrono::steady_clock::time_point m_busySince; // the worker's: when its current wait began
    std::thread m_thread;                              // last: it starts once everything it uses exists
};

// Makes the connection's query planner read the figures again, after another connection wrote
// them. Throws DbError.
void reloadQueryStatistics(Connection& conn);

} // namespace db
