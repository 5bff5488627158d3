// Long work beside the window: a job runs on a thread of its own, on connections of its own to the
// data file (never the shared one, which belongs to the window's thread), while the window goes on
// painting and answering. The job names its step and how far it has come; the window asks it to
// stop; once the job has begun a step that cannot be undone (the rename of a finished copy) it can
// no longer be stopped, and the window is told so.
//
// JobControl is what the two threads share. EngineWatch lets the engine itself beat and stop: the
// statements that run for seconds (the integrity check, the cipher's export, a delete of a whole
// table) call back every few thousand steps, and a stop asked there ends the statement at once
// (SQLITE_INTERRUPT), so a transaction rolls back and a scratch copy is removed by the job's own
// clean-up. LongJob runs the work and keeps its end for the window's thread.
#pragma once

#include <QString>
#include <QtGlobal>
#include <atomic>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

struct sqlite3;

namespace db {

class Connection;
using BusyWait = std::function<bool(int tries)>;

// Told after each step of a write done in steps of one transaction (rows done so far, rows in
// all); answers false to stop, and the write then rolls back.
using StepListener = std::function<bool(qint64 done, qint64 total)>;

// The window asked the job to stop, and it did: nothing the job set out to change was changed.
class JobCancelled : public std::exception {
public:
    const char* what() const noexcept override { return "the job was cancelled"; }
};

class JobControl {
public:
    struct State {
        QString step;
        qint64 done = 0;
        qint64 total = 0; // 0: how far the step has come is not known
        bool cancellable = true;
        bool cancelRequested = false;
        quint64 beats = 0;
    };

    // --- The job's thread ---------------------------------------------------------------------
    // Names the step now running; its progress starts at nothing known.
    void setStep(const QString& name);
    void setProgress(qint64 done, qint64 total);
    // The job's next step cannot be undone: from here 取消 is refused. False (and nothing changes)
    // when a stop was asked before: the job must then stop without taking the step.
    bool beginFinalStep(const QString& name);
    // The same for a job that takes its final step whatever is asked (the import, which asks no
    // more once its commit has begun): a stop asked a moment before is withdrawn, and the window
    // then says the step can no longer be undone instead of promising a stop.
    void enterFinalStep(const QString& name);
    // The job's next step is one the window needs done and that changes nothing (the check of the
    // file the program opens again): 取消 is refused as at a final step, but the program's end
    // still stops it (requestStopForEnd).
    void beginNeededStep(const QString& name);
    // Throws JobCancelled when a stop was asked.
    void throwIfCancelled() const;
    // For a write in steps that the job runs: each step's rows become the job's progress, and the
    // answer is false once a stop was asked.
    StepListener stepListener();
    // A sign of life; the engine gives one every few thousand steps of a statement.
    void beat() { m_beats.fetch_add(1, std::memory_order_relaxed); }
    bool stopWanted() const { return m_stop.load(std::memory_order_relaxed); }

    // --- The window's thread ------------------------------------------------------------------
    // Asks the job to stop; false when it can no longer be stopped (its final step has begun).
    bool requestCancel();
    // The program is ending: asks the job to stop as 取消 does, a needed step too; false once the
    // final step has begun.
    bool requestStopForEnd();
    State state() const;

private:
    mutable std::mutex m_mutex;
    QString m_step;
    qint64 m_done = 0;
    qint64 m_total = 0;
    bool m_cancellable = true;
    bool m_stoppableAtEnd = true; // false from the final step on
    std::atomic<bool> m_stop{false};
    std::atomic<quint64> m_beats{0};
};

// The wait of a job's connection for another connection's write: up to waitMs in short sleeps, as
// the engine's own wait, but ended within a few milliseconds once a stop is asked (the engine's
// wait looks at nothing but the clock, so a job waiting on a file another copy of the program
// holds would run on for seconds after 取消). A wait ended so fails the statement with 5
// "database is locked", and the job then ends as stopped. Each try is a sign of life.
BusyWait jobBusyWait(JobControl& control, int waitMs);

// Opens conn on the data file for a job, waiting for another connection's write as jobBusyWait
// does from the open's first read on.
void openForJob(Connection& conn, const QString& path, const QString& password, JobControl& control, int waitMs);

// While one lives, the engine calls back into control during conn's statements: a beat, and the
// end of the statement (SQLITE_INTERRUPT, thrown as DbError 9) once a stop is asked. A plain
// timeout conn waits with becomes jobBusyWait's for as long (and comes back at the end). For a
// connection of the job's own, on the job's thread; conn outlives the watch.
class EngineWatch {
public:
    EngineWatch(Connection& conn, JobControl& control);
    ~EngineWatch();
    EngineWatch(const EngineWatch&) = delete;
    EngineWatch& operator=(const EngineWatch&) = delete;

private:
    Connection& m_conn;
    sqlite3* m_db = nullptr;
    int m_timeoutMs = 0; // the plain timeout replaced, put back at the end
};

// True when e is the end of a statement the engine's watch stopped, or the job's own stop.
bool isJobStop(const std::exception& e);

// Runs work on a thread of its own from the constructor on. done (when given) runs on the job's
// thread as its last act, for the waiting thread's wake-up; the destructor waits for the thread.
class LongJob {
public:
    using Work = std::function<void(JobControl&)>;
    enum class Outcome { Running, Done, Cancelled, Failed };

    explicit LongJob(Work work, std::function<void()> done = {});
    ~LongJob();
    LongJob(const LongJob&) = delete;
    LongJob& operator=(const LongJob&) = delete;

    JobControl& control() { return *m_control; }
    std::shared_ptr<JobControl> sharedControl() const { return m_control; }
    bool finished() const { return m_finished.load(); }
    // Waits for the thread (the bench and the command-line tools, which have no window).
    void wait();
    // After the end: Done, Cancelled (a stop was asked and the work ended by it, or the work threw
    // JobCancelled), or Failed with failure() holding what the work threw.
    Outcome outcome() const;
    std::exception_ptr failure() const { return m_failure; }

    // Runs work to its end on this thread's behalf without a window, and answers how it ended;
    // a failure is rethrown.
    static Outcome runHere(const Work& work);

private:
    std::shared_ptr<JobControl> m_control;
    std::atomic<bool> m_finished{false};
    Outcome m_outcome = Outcome::Running;
    std::exception_ptr m_failure;
    std::thread m_thread;
};

} // namespace db
