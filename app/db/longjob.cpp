#include "app/db/longjob.h"

#include "app/db/connection.h"
#include "app/db/dberror.h"

#include <sqlite3.h>

#include <chrono>

namespace db {

void JobControl::setStep(const QString& name) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_step = name;
    m_done = 0;
    m_total = 0;
}

void JobControl::setProgress(qint64 done, qint64 total) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_done = done;
    m_total = total;
}

bool JobControl::beginFinalStep(const QString& name) {
    std::lock_guard<std::mutex> lock(m_mutex);
    // Decided under the same lock as requestCancel: a stop asked a moment before is obeyed, one
    // asked a moment after is refused, never both nor neither.
    if (m_stop.load()) return false;
    m_cancellable = false;
    m_stoppableAtEnd = false;
    m_step = name;
    m_done = 0;
    m_total = 0;
    return true;
}

void JobControl::enterFinalStep(const QString& name) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_stop.store(false);
    m_cancellable = false;
    m_stoppableAtEnd = false;
    m_step = name;
    m_done = 0;
    m_total = 0;
}

void JobControl::beginNeededStep(const QString& name) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_cancellable = false;
    m_step = name;
    m_done = 0;
    m_total = 0;
}

StepListener JobControl::stepListener() {
    return [this](qint64 done, qint64 total) {
        setProgress(done, total);
        return !stopWanted();
    };
}

void JobControl::throwIfCancelled() const {
    if (stopWanted()) throw JobCancelled();
}

bool JobControl::requestCancel() {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_cancellable) return false;
    m_stop.store(true);
    return true;
}

bool JobControl::requestStopForEnd() {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_stoppableAtEnd) return false;
    m_stop.store(true);
    return true;
}

JobControl::State JobControl::state() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    State s;
    s.step = m_step;
    s.done = m_done;
    s.total = m_total;
    s.cancellable = m_cancellable;
    s.cancelRequested = m_stop.load();
    s.beats = m_beats.load(std::memory_order_relaxed);
    return s;
}

namespace {

// Often enough that a stop ends a statement within a few milliseconds, rarely enough to cost
// nothing measurable beside the statement's own work.
constexpr int kStepsPerBeat = 20000;

int onEngineSteps(void* arg) {
    auto* control = static_cast<JobControl*>(arg);
    control->beat();
    return control->stopWanted() ? 1 : 0;
}

// A wait's sleep between two tries: a stop is seen within this, and a write ended as soon.
constexpr int kBusySleepMs = 5;

} // namespace

BusyWait jobBusyWait(JobControl& control, int waitMs) {
    using Clock = std::chrono::steady_clock;
    return [&control, waitMs, since = Clock::time_point()](int tries) mutable {
        const auto now = Clock::now();
        if (tries == 0) since = now;
        if (control.stopWanted() || now - since >= std::chrono::milliseconds(waitMs)) return false;
        control.beat();
        // Through the file layer, as the engine's own wait sleeps.
        sqlite3_sleep(kBusySleepMs);
        return true;
    };
}

void openForJob(Connection& conn, const QString& path, const QString& password, JobControl& control, int waitMs) {
    conn.open(path, password, jobBusyWait(control, waitMs));
}

EngineWatch::EngineWatch(Connection& conn, JobControl& control) : m_conn(conn), m_db(conn.handle()) {
    if (!m_db) return;
    sqlite3_progress_handler(m_db, kStepsPerBeat, &onEngineSteps, &control);
    m_timeoutMs = conn.busyTimeout();
    if (m_timeoutMs > 0) conn.setBusyWait(jobBusyWait(control, m_timeoutMs));
}

EngineWatch::~EngineWatch() {
    // The connection is the same one still (a watch lives inside one open of it).
    if (!m_db || m_conn.handle() != m_db) return;
    sqlite3_progress_handler(m_db, 0, nullptr, nullptr);
    if (m_timeoutMs > 0) m_conn.setBusyTimeout(m_timeoutMs);
}

bool isJobStop(const std::exception& e) {
    if (dynamic_cast<const JobCancelled*>(&e)) return true;
    const auto* db = dynamic_cast<const DbError*>(&e);
    return db && db->number() == SQLITE_INTERRUPT;
}

LongJob::LongJob(Work work, std::function<void()> done) : m_control(std::make_shared<JobControl>()) {
    m_thread = std::thread([this, work = std::move(work), done = std::move(done)] {
        try {
            work(*m_control);
            m_outcome = Outcome::Done;
        } catch (const std::exception& e) {
            // A failure the stop caused (a statement the engine ended, the clean-up after it) is
            // the stop, not a fault: the work undid what it had begun on the way out.
            if (isJobStop(e) || m_control->stopWanted()) {
                m_outcome = Outcome::Cancelled;
            } else {
                m_outcome = Outcome::Failed;
                m_failure = std::current_exception();
            }
        } catch (...) {
            m_outcome = Outcome::Failed;
            m_failure = std::current_exception();
        }
        m_finished.store(true);
        if (done) done();
    });
}

LongJob::~LongJob() {
    wait();
}

void LongJob::wait() {
    if (m_thread.joinable()) m_thread.join();
}

LongJob::Outcome LongJob::outcome() const {
    return m_finished.load() ? m_outcome : Outcome::Running;
}

LongJob::Outcome LongJob::runHere(const Work& work) {
    LongJob job(work);
    job.wait();
    if (job.outcome() == Outcome::Failed) std::rethrow_exception(job.failure());
    return job.outcome();
}

} // namespace db
