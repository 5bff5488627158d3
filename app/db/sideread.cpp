#include "app/db/sideread.h"

#include "app/db/connection.h"
#include "app/db/dberror.h"
#include "app/db/engine.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <algorithm>
#include <cstring>
#include <limits>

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

// The read whose connection this thread opens (its wait for a lock asks it whether to go on).
thread_local SideRead* tOpening = nullptr;

// Every connection's reads beside, so that a write of any connection of this program (a long
// job's own) makes the reads of its file give way. Never destroyed: a connection that lives until
// the program ends leaves the list after every static has gone.
struct AllReads {
    std::mutex mutex;
    std::vector<SideReads*> reads;
};
AllReads& allReads() {
    static auto* all = new AllReads;
    return *all;
}

QString fileOf(const QString& path) {
    const QFileInfo info(path);
    const QString file = info.canonicalFilePath();
    return file.isEmpty() ? info.absoluteFilePath() : file;
}

} // namespace

// --- Going on after giving way ----------------------------------------------------------------

Resume::Resume(const std::vector<quint64>& handed) {
    if (handed.empty()) return;
    m_left.reserve(handed.size());
    for (const quint64 print : handed)
        ++m_left[print];
    m_last = handed.back();
    m_lastLeft = m_left[m_last];
}

bool Resume::meet(quint64 print) {
    const auto it = m_left.find(print);
    if (it == m_left.end() || it->second == 0) return false;
    --it->second;
    if (print == m_last) --m_lastLeft;
    // From here every row is new: what was kept of the handed rows is of no more use.
    if (m_lastLeft == 0) std::unordered_map<quint64, int>().swap(m_left);
    return true;
}

// --- One read ---------------------------------------------------------------------------------

int SideRead::look(void* self) {
    auto* read = static_cast<SideRead*>(self);
    read->m_looks.fetch_add(1, std::memory_order_relaxed);
    return read->over() || read->m_giveWay ? 1 : 0;
}

int SideRead::waitForLock(void* self, int count) {
    // A write holds the file for as long as it takes (an import of thousands of stamps); a read
    // waits for it, but not once it is no longer wanted.
    auto* read = static_cast<SideRead*>(self);
    if (read->over()) return 0;
    if (count == 0) read->setHeldUp(true);
    sqlite3_sleep(std::min(count + 1, 10));
    return read->over() ? 0 : 1;
}

bool SideRead::currentEnds() {
    return tOpening && tOpening->over();
}

void SideRead::currentHeldUp() {
    if (tOpening && !tOpening->m_heldUp) tOpening->setHeldUp(true);
}

void SideRead::setHeldUp(bool heldUp) {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_heldUp = heldUp;
    }
    if (heldUp) m_cond.notify_all();
}

void SideRead::stop() {
    m_stop = true;
    {
        // Nobody takes these rows any more: they go now, not when the last holder of the read does.
        std::lock_guard<std::mutex> lock(m_mutex);
        m_chunks.clear();
        m_waiting = 0;
        m_frontTaken = 0;
    }
    m_cond.notify_all();
}

void SideRead::giveWay() {
    m_giveWay = true;
    // Through the lock: a thread that has just found the flag down is waiting by now.
    { std::lock_guard<std::mutex> lock(m_mutex); }
    m_cond.notify_all();
}

int SideRead::waiting() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_waiting + m_reading;
}

void SideRead::hand(Recordset& chunk, int* handed) {
    if (chunk.rowCount() == 0 || m_stop) return;
    const int rows = chunk.rowCount();
    std::unique_lock<std::mutex> lock(m_mutex);
    m_chunks.push_back(std::move(chunk));
    m_waiting += rows;
    *handed += rows;
    m_cond.notify_all();
    m_cond.wait(lock, [this] { return m_waiting < kMostWaiting || over() || m_giveWay; });
}

void SideRead::run(sqlite3* db) {
    sqlite3_busy_handler(db, &SideRead::waitForLock, this);
    sqlite3_progress_handler(db, kLookEvery, &SideRead::look, this);
    auto fail = [this](int code, const QString& text) {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_failure = code;
        m_failureText = text;
    };
    // The rows handed over, each by a print of its cells, in their order: after giving way to a
    // write the statement runs again from its first row, and the rows up to the last one handed
    // are not handed again (see Resume). A read of one state hands nothing before its end.
    std::vector<quint64> prints;
    int handed = 0;
    try {
        StmtPtr stmt;
        try {
            stmt = prepareSingle(db, m_sql);
        } catch (const DbError&) {
            // A function or collation only the owner's connection knows: the owner reads.
            m_unpreparable = true;
            throw;
        }
        bindAll(db, stmt.get(), m_params);
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_stepping = true;
            m_heldUp = false;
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
        Resume resume;
        QElapsedTimer since;
        since.start();
        for (;;) {
            if (over()) break;
            const int rc = sqlite3_step(stmt.get());
            if (m_heldUp) setHeldUp(false);
            if (rc == SQLITE_ROW) {
                chunk.appendRow(stmt.get(), cols);
                if (m_whole) {
                    // Handed over at the end, all at once.
                    m_reading.store(chunk.rowCount(), std::memory_order_relaxed);
                } else if (resume.on()) {
                    // Handed over only if no row handed before comes after it.
                    const int row = chunk.rowCount() - 1;
                    if (resume.meet(chunk.rowPrint(row)))
                        held = fresh();
                    else
                        held.appendRowFrom(chunk, row);
                    chunk.dropLastRow();
                    // The chunk is empty while the read goes over its rows again: the room the
                    // rows it dropped took goes back now and then.
                    if (chunk.m_blocks.size() > 1) chunk = fresh();
                } else {
                    prints.push_back(chunk.rowPrint(chunk.rowCount() - 1));
                    if (chunk.rowCount() >= kChunkRows || since.elapsed() >= kChunkMs) {
                        hand(chunk, &handed);
                        chunk = fresh();
                        since.restart();
                    }
                }
            } else if (rc == SQLITE_DONE) {
                // The read's hold of the file ends before the rows wait to be taken.
                sqlite3_reset(stmt.get());
                for (int r = 0; r < held.rowCount(); ++r) {
                    chunk.appendRowFrom(held, r);
                    prints.push_back(held.rowPrint(r));
                }
                held = fresh();
                hand(chunk, &handed);
                chunk = fresh();
                break;
            } else if (rc == SQLITE_INTERRUPT && !over()) {
                // A write waits for this read: the statement ends (and with it the read's hold of
                // the file) and runs again once the write is through.
            } else if (!over()) {
                throwEngine(db, rc);
            }
            if (m_giveWay && !over()) {
                sqlite3_reset(stmt.get());
                m_giveWay = false;
                held = fresh();
                if (m_whole) {
                    // Rows of one state: what was read before the write is read again after it.
                    chunk = fresh();
                    m_reading = 0;
                } else {
                    hand(chunk, &handed);
                    chunk = fresh();
                    resume = Resume(prints);
                }
                since.restart();
            }
        }
        // Ended here: the rows read for the list so far are the window's, which reads on after them.
        if (m_endHere && !m_stop && !m_whole) hand(chunk, &handed);
    } catch (const DbError& e) {
        if (!over() && !m_unpreparable) fail(e.number(), e.description());
    } catch (const std::exception& e) {
        if (!over()) fail(ErrBadArgument, QString::fromUtf8(e.what()));
    }
    sqlite3_progress_handler(db, 0, nullptr, nullptr);
    sqlite3_busy_handler(db, nullptr, nullptr);
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_endHere) {
            prints.resize(size_t(handed));
            m_handedPrints = std::move(prints);
        }
        if (m_stop) {
            m_chunks.clear();
            m_waiting = 0;
            m_frontTaken = 0;
        }
        m_reading = 0;
        m_done = true;
    }
    m_cond.notify_all();
}

int SideRead::take(Recordset& rows, int maxRows, bool wait, sqlite3* owner) {
    std::unique_lock<std::mutex> lock(m_mutex);
    if (wait) {
        // A read held up by a write's lock is not waited for: the write may be the waiting
        // thread's own (its connection's transaction holds the file until that thread commits),
        // and another's is waited for as the owner's own reads wait for it (and fail as they do).
        m_cond.wait(lock, [&] { return m_waiting >= maxRows || m_done || (owner && m_heldUp); });
        if (m_waiting < maxRows && !m_done) {
            lock.unlock();
            return readRestOn(rows, owner);
        }
    }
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

int SideRead::readOn(Recordset& rows, Handle& owner, int maxRows) {
    // Nothing was read beside: the statement reads in steps on the owner's connection, as every
    // list read before reads went beside.
    rows.m_side.stop();
    StmtPtr stmt = prepareSingle(owner.db, m_sql);
    bindAll(owner.db, stmt.get(), m_params);
    rows.m_stmt = Recordset::Stmt(stmt.release());
    owner.addPending(rows.weak_from_this());
    return rows.fetchMore(maxRows);
}

int SideRead::readRestOn(Recordset& rows, sqlite3* owner) {
    std::vector<quint64> handedPrints;
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_endHere = true;
        m_cond.notify_all();
        m_cond.wait(lock, [this] { return m_done; });
        handedPrints = std::move(m_handedPrints);
    }
    const int before = rows.rowCount();
    while (take(rows, std::numeric_limits<int>::max(), false, nullptr) > 0) {
    }
    // The rest as the owner sees it, its own write included, after the rows handed over.
    StmtPtr stmt = prepareSingle(owner, m_sql);
    bindAll(owner, stmt.get(), m_params);
    auto fresh = [&stmt] {
        Recordset some;
        some.readColumns(stmt.get());
        some.m_open = true;
        return some;
    };
    const int cols = sqlite3_column_count(stmt.get());
    Recordset held = fresh(), one = fresh();
    Resume resume(handedPrints);
    for (;;) {
        const int rc = sqlite3_step(stmt.get());
        if (rc == SQLITE_DONE) break;
        if (rc != SQLITE_ROW) throwEngine(owner, rc);
        if (!resume.on()) {
            rows.appendRow(stmt.get(), cols);
            continue;
        }
        one.appendRow(stmt.get(), cols);
        if (resume.meet(one.rowPrint(one.rowCount() - 1)))
            held = fresh();
        else
            held.appendRowFrom(one, one.rowCount() - 1);
        one.dropLastRow();
        if (one.m_blocks.size() > 1) one = fresh();
    }
    for (int r = 0; r < held.rowCount(); ++r)
        rows.appendRowFrom(held, r);
    return rows.rowCount() - before;
}

void SideRead::waitFor(int rows, int ms) {
    // Opening a connection of its own derives the key: the wait for it is not the list's.
    constexpr int kOpenWaitMs = 5000;
    // Looks of the engine in a millisecond of its work, about, and the longest wait however slow.
    constexpr int kLooksPerMs = 40;
    constexpr int kMostWaitMs = 2000;
    std::unique_lock<std::mutex> lock(m_mutex);
    m_cond.wait_for(lock, std::chrono::milliseconds(kOpenWaitMs), [this] { return m_stepping || m_done || m_heldUp; });
    const int until = m_looks + ms * kLooksPerMs;
    const auto most = std::chrono::steady_clock::now() + std::chrono::milliseconds(kMostWaitMs);
    // The engine's looks wake nobody: the wait looks at them every millisecond. A read held up by
    // a write's lock finds nothing meanwhile.
    while (m_waiting < rows && !m_done && !m_heldUp && m_looks < until && std::chrono::steady_clock::now() < most)
        m_cond.wait_for(lock, std::chrono::milliseconds(1));
}

bool SideRead::ended() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_done && m_chunks.empty() && !m_failure;
}

// --- The reads of one connection ------------------------------------------------------------

SideReads::SideReads(QString path, const QString& password, int busyMs)
    : m_path(std::move(path)), m_filePath(fileOf(m_path)), m_key(password.toUtf8()), m_busyMs(busyMs) {
    AllReads& all = allReads();
    std::lock_guard<std::mutex> lock(all.mutex);
    all.reads.push_back(this);
}

SideReads::~SideReads() {
    {
        AllReads& all = allReads();
        std::lock_guard<std::mutex> lock(all.mutex);
        all.reads.erase(std::remove(all.reads.begin(), all.reads.end(), this), all.reads.end());
    }
    close();
    std::memset(m_key.data(), 0, size_t(m_key.size()));
}

std::shared_ptr<SideRead> SideReads::start(const QString& sql, const QVariantList& params, bool whole) {
    auto read = std::make_shared<SideRead>(sql, params, whole);
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_closed) return nullptr;
    reapLocked();
    m_reads.push_back({read, std::thread([this, read] {
                           std::unique_ptr<Connection> conn;
                           tOpening = read.get();
                           try {
                               conn = takeConnection(*read);
                           } catch (const DbError& e) {
                               if (!read->over()) {
                                   std::lock_guard<std::mutex> failed(read->m_mutex);
                                   read->m_failure = e.number();
                                   read->m_failureText = e.description();
                               }
                           }
                           tOpening = nullptr;
                           if (conn) {
                               read->run(conn->handle());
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

bool SideReads::askToGiveWayOn(const QString& path) {
    if (path.isEmpty()) return false;
    const QString file = fileOf(path);
    bool any = false;
    AllReads& all = allReads();
    std::lock_guard<std::mutex> lock(all.mutex);
    for (SideReads* reads : all.reads)
        if (reads->m_filePath == file && reads->askToGiveWay()) any = true;
    return any;
}

bool SideReads::askToGiveWay() {
    bool any = false;
    std::lock_guard<std::mutex> lock(m_mutex);
    for (Running& r : m_reads)
        if (!r.read->m_finished && !r.read->over()) {
            r.read->giveWay();
            any = true;
        }
    return any;
}

int SideReads::running() {
    std::lock_guard<std::mutex> lock(m_mutex);
    reapLocked();
    return int(std::count_if(m_reads.begin(), m_reads.end(), [](const Running& r) { return !r.read->m_finished; }));
}

int SideReads::rowsHeld() {
    std::lock_guard<std::mutex> lock(m_mutex);
    int rows = 0;
    for (Running& r : m_reads)
        rows += r.read->waiting();
    return rows;
}

std::unique_ptr<Connection> SideReads::takeConnection(SideRead& read) {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!m_idle.empty()) {
            std::unique_ptr<Connection> conn = std::move(m_idle.back());
            m_idle.pop_back();
            return conn;
        }
    }
    if (read.over()) return nullptr;
    // The window's connection may be in the middle of a commit: the read waits for it (but not
    // once it is no longer wanted, see SideRead::currentEnds).
    constexpr int kOpenWaitMs = 10000;
    auto conn = std::make_unique<Connection>();
    conn->openReadOnly(m_path, QString::fromUtf8(m_key), std::max(m_busyMs.load(), kOpenWaitMs));
    return conn;
}

void SideReads::giveBack(std::unique_ptr<Connection> conn) {
    // A kept connection holds no pages of its last read: a list's read fills its cache.
    sqlite3_db_release_memory(conn->handle());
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
