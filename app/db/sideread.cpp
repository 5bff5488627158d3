#include "app/db/sideread.h"

#include "app/db/connection.h"
#include "app/db/dberror.h"
#include "app/db/engine.h"

#include <QElapsedTimer>
#include <algorithm>
#include <cstring>
#include <limits>
#include <unordered_map>

namespace db::detail {

namespace {

// Rows are handed over in chunks of at most this many, or whatever was read in this long: the
// window takes a short list's rows at once and a long one's without a lock per row.
constexpr int kChunkRows = 256;
constexpr qint64 kChunkMs = 4;
// A read that runs this far ahead of the window waits for it: the rows not taken cost memory of
// their own besides the list's.
constexpr int kMostWaiting = 50000;
// The engine looks whether the read is to stop or give way after this many of its steps.
constexpr int kLookEvery = 1000;
// Connections kept open for the next reads: opening one derives the file's key anew, tens of
// milliseconds.
constexpr size_t kConnectionsKept = 3;

} // namespace

int SideRead::look(void* self) {
    auto* read = static_cast<SideRead*>(self);
    read->m_looks.fetch_add(1, std::memory_order_relaxed);
    return read->m_stop || read->m_giveWay ? 1 : 0;
}

int SideRead::waitForLock(void* self, int count) {
    // The window's own write holds the file for as long as it takes (an import of thousands of
    // stamps); a read waits for it, but not once it is no longer wanted.
    const auto* read = static_cast<SideRead*>(self);
    if (read->m_stop) return 0;
    sqlite3_sleep(std::min(count + 1, 10));
    return read->m_stop ? 0 : 1;
}

void SideRead::stop() {
    m_stop = true;
    m_cond.notify_all();
}

void SideRead::giveWay() {
    m_giveWay = true;
    m_cond.notify_all();
}

void SideRead::hand(Recordset& chunk, int* handed) {
    if (chunk.rowCount() == 0) return;
    const int rows = chunk.rowCount();
    std::unique_lock<std::mutex> lock(m_mutex);
    m_chunks.push_back(std::move(chunk));
    m_waiting += rows;
    *handed += rows;
    m_cond.notify_all();
    m_cond.wait(lock, [this] { return m_waiting < kMostWaiting || m_stop || m_giveWay; });
}

void SideRead::run(SideReads& pool, sqlite3* db) {
    (void)pool;
    sqlite3_busy_handler(db, &SideRead::waitForLock, this);
    sqlite3_progress_handler(db, kLookEvery, &SideRead::look, this);
    auto fail = [this](int code, const QString& text) {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_failure = code;
        m_failureText = text;
    };
    try {
        StmtPtr stmt = prepareSingle(db, m_sql);
        bindAll(db, stmt.get(), m_params);
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_stepping = true;
        }
        m_cond.notify_all();
        auto fresh = [&stmt] {
            Recordset chunk;
            chunk.readColumns(stmt.get());
            chunk.m_open = true;
            return chunk;
        };
        const int cols = sqlite3_column_count(stmt.get());
        Recordset chunk = fresh(), held = fresh();
        // The rows handed over, each by a print of its cells, in their order: after giving way to a
        // write the statement runs again from its first row, and the rows it brings up to the last
        // one still as it was are those handed over already (the rows the write changed among them
        // are the list's to follow). Whatever comes after that row is new.
        std::vector<quint64> prints;
        std::unordered_map<quint64, int> handedBefore;
        int goneOver = -1, handed = 0;
        bool goingOn = false;
        QElapsedTimer since;
        since.start();
        for (;;) {
            if (m_stop) break;
            const int rc = sqlite3_step(stmt.get());
            if (rc == SQLITE_ROW) {
                chunk.appendRow(stmt.get(), cols);
                const int row = chunk.rowCount() - 1;
                const quint64 print = chunk.rowPrint(row);
                if (goingOn) {
                    const auto seen = handedBefore.find(print);
                    if (seen != handedBefore.end()) {
                        // Rows before a row handed over were handed over too, or are the write's.
                        goneOver = std::max(goneOver, seen->second);
                        held = fresh();
                        chunk.dropLastRow();
                        if (goneOver == int(handedBefore.size()) - 1) goingOn = false;
                    } else {
                        // Handed over only if no row handed over comes after it.
                        held.appendRowFrom(chunk, row);
                        chunk.dropLastRow();
                    }
                    continue;
                }
                prints.push_back(print);
                if (chunk.rowCount() >= kChunkRows || since.elapsed() >= kChunkMs) {
                    hand(chunk, &handed);
                    chunk = fresh();
                    since.restart();
                }
            } else if (rc == SQLITE_DONE) {
                for (int r = 0; r < held.rowCount(); ++r) {
                    chunk.appendRowFrom(held, r);
                    prints.push_back(held.rowPrint(r));
                }
                hand(chunk, &handed);
                break;
            } else if (rc == SQLITE_INTERRUPT && !m_stop) {
                // A write waits for this read: the statement ends (and with it the read's hold of
                // the file) and runs again once the write is through.
            } else if (!m_stop) {
                throwEngine(db, rc);
            }
            if (m_giveWay && !m_stop) {
                sqlite3_reset(stmt.get());
                m_giveWay = false;
                hand(chunk, &handed);
                chunk = fresh();
                held = fresh();
                handedBefore.clear();
                handedBefore.reserve(prints.size());
                for (int i = 0; i < int(prints.size()); ++i)
                    handedBefore[prints[size_t(i)]] = i;
                goneOver = -1;
                goingOn = !prints.empty();
                since.restart();
            }
        }
    } catch (const DbError& e) {
        if (!m_stop) fail(e.number(), e.description());
    } catch (const std::exception& e) {
        if (!m_stop) fail(ErrBadArgument, QString::fromUtf8(e.what()));
    }
    sqlite3_progress_handler(db, 0, nullptr, nullptr);
    sqlite3_busy_handler(db, nullptr, nullptr);
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_done = true;
    }
    m_cond.notify_all();
}

int SideRead::take(Recordset& rows, int maxRows, bool wait) {
    std::unique_lock<std::mutex> lock(m_mutex);
    if (wait) m_cond.wait(lock, [&] { return m_waiting >= maxRows || m_done; });
    int taken = 0;
    while (taken < maxRows && !m_chunks.empty()) {
        const Recordset& chunk = m_chunks.front();
        const int n = std::min(maxRows - taken, chunk.rowCount() - m_frontTaken);
        for (int r = m_frontTaken; r < m_frontTaken + n; ++r)
            rows.appendRowFrom(chunk, r);
        taken += n;
        m_waiting -= n;
        m_frontTaken += n;
        if (m_frontTaken == chunk.rowCount()) {
            m_chunks.pop_front();
            m_frontTaken = 0;
        }
    }
    if (taken > 0) m_cond.notify_all();
    if (m_done && m_chunks.empty() && m_failure) {
        const int code = std::exchange(m_failure, 0);
        throw DbError(code, m_failureText);
    }
    return taken;
}

void SideRead::waitFor(int rows, int ms) {
    // Opening a connection of its own derives the key: the wait for it is not the list's.
    constexpr int kOpenWaitMs = 5000;
    // Looks of the engine in a millisecond of its work, about, and the longest wait however slow.
    constexpr int kLooksPerMs = 40;
    constexpr int kMostWaitMs = 2000;
    std::unique_lock<std::mutex> lock(m_mutex);
    m_cond.wait_for(lock, std::chrono::milliseconds(kOpenWaitMs), [this] { return m_stepping || m_done; });
    const int until = m_looks + ms * kLooksPerMs;
    const auto most = std::chrono::steady_clock::now() + std::chrono::milliseconds(kMostWaitMs);
    // The engine's looks wake nobody: the wait looks at them every millisecond.
    while (m_waiting < rows && !m_done && m_looks < until && std::chrono::steady_clock::now() < most)
        m_cond.wait_for(lock, std::chrono::milliseconds(1));
}

bool SideRead::ended() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_done && m_chunks.empty() && !m_failure;
}

// --- The reads of one connection ------------------------------------------------------------

SideReads::SideReads(QString path, const QString& password, int busyMs)
    : m_path(std::move(path)), m_key(password.toUtf8()), m_busyMs(busyMs) {}

SideReads::~SideReads() {
    close();
    std::memset(m_key.data(), 0, size_t(m_key.size()));
}

std::shared_ptr<SideRead> SideReads::start(const QString& sql, const QVariantList& params) {
    auto read = std::make_shared<SideRead>(sql, params);
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_closed) return nullptr;
    reapLocked();
    m_reads.push_back({read, std::thread([this, read] {
                           std::unique_ptr<Connection> conn;
                           try {
                               conn = takeConnection();
                           } catch (const DbError& e) {
                               std::lock_guard<std::mutex> failed(read->m_mutex);
                               read->m_failure = e.number();
                               read->m_failureText = e.description();
                           }
                           if (conn) {
                               read->run(*this, conn->handle());
                               giveBack(std::move(conn));
                           } else {
                               std::lock_guard<std::mutex> done(read->m_mutex);
                               read->m_done = true;
                           }
                           read->m_cond.notify_all();
                           read->m_finished = true;
                       })});
    return read;
}

void SideReads::reapLocked() {
    for (auto it = m_reads.begin(); it != m_reads.end();) {
        if (it->read->m_finished) {
            it->thread.join();
            it = m_reads.erase(it);
        } else {
            ++it;
        }
    }
}

void SideReads::askToGiveWay() {
    std::lock_guard<std::mutex> lock(m_mutex);
    for (Running& r : m_reads)
        if (!r.read->m_finished) r.read->giveWay();
}

bool SideReads::anyRunning() {
    return running() > 0;
}

int SideReads::running() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return int(std::count_if(m_reads.begin(), m_reads.end(), [](const Running& r) { return !r.read->m_finished; }));
}

std::unique_ptr<Connection> SideReads::takeConnection() {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!m_idle.empty()) {
            std::unique_ptr<Connection> conn = std::move(m_idle.back());
            m_idle.pop_back();
            return conn;
        }
    }
    // The window's connection may be in the middle of a commit: the read waits for it.
    constexpr int kOpenWaitMs = 10000;
    auto conn = std::make_unique<Connection>();
    conn->openReadOnly(m_path, QString::fromUtf8(m_key), std::max(m_busyMs.load(), kOpenWaitMs));
    return conn;
}

void SideReads::giveBack(std::unique_ptr<Connection> conn) {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_closed || m_idle.size() >= kConnectionsKept) return; // closed as it goes
    m_idle.push_back(std::move(conn));
}

void SideReads::close() {
    std::vector<Running> reads;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_closed = true;
        reads = std::move(m_reads);
        m_reads.clear();
    }
    for (Running& r : reads)
        r.read->stop();
    for (Running& r : reads)
        if (r.thread.joinable()) r.thread.join();
    std::lock_guard<std::mutex> lock(m_mutex);
    m_idle.clear();
}

} // namespace db::detail
