// The check of a data file's pages (Connection::quickCheck) on a thread of its own, so that a
// window can show and read the file while its pages are checked; nothing may be written into the
// file before the verdict.
//
// The worker opens its own, read-only connection to the file, which never leaves the worker and
// is closed there; the caller's connection is never touched by the worker.
#pragma once

#include <QString>
#include <QStringList>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

struct sqlite3;

namespace db {

class DataFileCheck {
public:
    struct Verdict {
        // False when the worker could not open the file itself: the caller checks on its own
        // connection then.
        bool checked = false;
        // What the check found; empty when every page in use is sound.
        QStringList problems;
    };

    // Starts the check at once.
    DataFileCheck(const QString& path, const QString& password);
    // A check still running is interrupted; returns once the worker has closed its connection.
    ~DataFileCheck();
    DataFileCheck(const DataFileCheck&) = delete;
    DataFileCheck& operator=(const DataFileCheck&) = delete;

    bool isFinished() const;
    // Waits for the worker.
    Verdict verdict();

    // Tests: run on the worker before it opens the file, so that a test can hold the check back.
    static void setHoldForTests(std::function<void()> hold);

private:
    void run(const QString& path, const QString& password);

    mutable std::mutex m_mutex;
    std::condition_variable m_done;
    sqlite3* m_running = nullptr; // the worker's handle while the check runs, for the interrupt
    bool m_stop = false;
    bool m_finished = false;
    Verdict m_verdict;
    std::thread m_thread; // last: it starts once everything it uses exists
};

} // namespace db
