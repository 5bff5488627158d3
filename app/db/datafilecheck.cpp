#include "app/db/datafilecheck.h"

#include "app/core/apperror.h"
#include "app/db/connection.h"
#include "app/db/modcommondb.h"

#include <sqlite3.h>

namespace db {

namespace {
std::function<void()>& holdForTests() {
    static std::function<void()> hold;
    return hold;
}
} // namespace

void DataFileCheck::setHoldForTests(std::function<void()> hold) {
    holdForTests() = std::move(hold);
}

DataFileCheck::DataFileCheck(const QString& path, const QString& password)
    : m_thread([this, path, password] { run(path, password); }) {}

DataFileCheck::~DataFileCheck() {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stop = true;
        // The handle is only closed after m_running is cleared under the same lock.
        if (m_running) sqlite3_interrupt(m_running);
    }
    m_thread.join();
}

bool DataFileCheck::isFinished() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_finished;
}

DataFileCheck::Verdict DataFileCheck::verdict() {
    std::unique_lock<std::mutex> lock(m_mutex);
    m_done.wait(lock, [&] { return m_finished; });
    return m_verdict;
}

void DataFileCheck::run(const QString& path, const QString& password) {
    if (const std::function<void()> hold = holdForTests()) hold();
    Verdict verdict;
    {
        Connection check;
        try {
            // A pipe would hold the open (and the window that waits for this worker) for good.
            if (!modCommonDB::isRegularFile(path)) throw AppError(75, QStringLiteral("not a regular file"));
            check.openReadOnly(path, password);
            bool stopped = false;
            {
                std::lock_guard<std::mutex> lock(m_mutex);
                stopped = m_stop;
                if (!stopped) m_running = check.handle();
            }
            if (!stopped) {
                verdict.problems = check.quickCheck();
                verdict.checked = true;
            }
        } catch (const std::exception&) {
            // Not opened here: the caller checks on its own connection.
        }
        std::lock_guard<std::mutex> lock(m_mutex);
        m_running = nullptr;
    }
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_verdict = verdict;
        m_finished = true;
    }
    m_done.notify_all();
}

} // namespace db
