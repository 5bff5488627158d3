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
// A read that runs this far ahead of the window waits for it, its hold of the file let go: the
// rows not taken cost memory of their own besides the list's.
constexpr int kMostWaiting = 50000;
// The engine looks whether the read is to stop or give way after this many of its steps.
constexpr int kLookEvery = 1000;
// Connections kept open for the next reads: opening one derives the file's key anew, tens of
// milliseconds.
constexpr size_t kConnectionsKept = 3;
// Times a read gives way to writes: under a stream of them (the figures' refresh commits step by
// step) it would start again for good; after these it goes on and the writes wait.
constexpr int kMostRestarts = 8;
// How long a write waits for the read that gives way to it, and the read for that write, at most.
constexpr int kGiveWayMs = 10000;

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
    if (print == m_last && m_lastLeft > 0) --m_lastLeft;
    return true;
}

// --- One read ---------------------------------------------------------------------------------

int SideRead::look(void* self) {
    auto* read = static_cast<SideRead*>(self);
    const int looks = read->m_looks.fetch_add(1, std::memory_order_relaxed) + 1;
    if (looks == read->m_looksWanted.load(std::memory_order_relaxed)) {
        // The window waits for this much of the engine's work: it is woken now, not by a clock.
        { std::lock_guard<std::mutex> lock(read->m_mutex); }
        read->m_cond.notify_all();
    }
    return read->over() || read->m_giveWay ? 1 : 0;
}

int SideRead::waitForLock(void* self, int count) {
    // The read waits for another connection's lock as long as the window's connection would have
    // waited for it; for the write it has just given way to, as long as that write asked it to.
    auto* read = static_cast<SideRead*>(self);
    if (read->over()) return 0;
    if (count == 0) {
        read->setHeldUp(true);
        read->m_busyClock.start();
    }
    const int most = read->m_gaveWay ? std::max(read->m_busyMs, kGiveWayMs) : read->m_busyMs;
    if (read->m_busyClock.elapsed() >= most) return 0;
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

void SideRead::fail(std::exception_ptr failure) {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!over() && !m_failure) m_failure = std::move(failure);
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

bool SideRead::giveWay() {
    // A read that let go of the file has nothing to give; one that gave way often enough goes on,
    // and the write waits for it as long as its own wait.
    if (!m_holds || m_restarts >= kMostRestarts) return false;
    m_giveWay = true;
    // Through the lock: a thread that has just found the flag down is waiting by now.
    { std::lock_guard<std::mutex> lock(m_mutex); }
    m_cond.notify_all();
    return true;
}

int SideRead::waiting() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_waiting;
}

void SideRead::letGo(sqlite3_stmt* stmt) {
    sqlite3_reset(stmt);
    m_holds = false;
}

void SideRead::hand(Recordset& chunk, int* handed) {
    if (chunk.rowCount() == 0 || m_stop) return;
    const int rows = chunk.rowCount();
    std::lock_guard<std::mutex> lock(m_mutex);
    m_chunks.push_back(std::move(chunk));
    m_waiting += rows;
    *handed += rows;
    m_cond.notify_all();
}

void SideRead::run(sqlite3* db) {
    sqlite3_busy_handler(db, &SideRead::waitForLock, this);
    sqlite3_progress_handler(db, kLookEvery, &SideRead::look, this);
    // The rows handed over, each by a print of its cells, in their order: after giving way to a
    // write the statement runs again from its first row, and the rows handed are not handed again
    // (see Resume). A read of one state hands nothing before its end.
    std::vector<quint64> prints;
    int handed = 0;
    try {
        StmtPtr stmt;
        try {
            stmt = prepareSingle(db, m_sql);
        } catch (const DbError&) {
            // A function or collation only the owner's connection knows: the owner reads.
            m_cannotRun = true;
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
        // The statement runs again from its first row, after the rows handed over.
        auto runAgain = [&] {
            held = fresh();
            if (m_whole) {
                // Rows of one state: what was read before the write is read again after it, and
                // the taker drops the rows it took (startOver) before it takes the new ones.
                chunk = fresh();
                std::lock_guard<std::mutex> lock(m_mutex);
                m_chunks.clear();
                m_waiting = 0;
                m_frontTaken = 0;
                if (handed > 0) ++m_startedOver;
                handed = 0;
            } else {
                hand(chunk, &handed);
                chunk = fresh();
                resume = Resume(prints);
            }
        };
        QElapsedTimer since;
        since.start();
        for (;;) {
            if (over()) break;
            m_holds = true;
            const int rc = sqlite3_step(stmt.get());
            if (m_heldUp) setHeldUp(false);
            if (rc == SQLITE_ROW || rc == SQLITE_DONE) m_gaveWay = false;
            if (rc == SQLITE_ROW) {
                chunk.appendRow(stmt.get(), cols);
                const int row = chunk.rowCount() - 1;
                if (m_whole) {
                    // Handed over as they come, as a list's are. It never lets go of the file to
                    // wait for its taker (a write would land between its rows): the taker of a
                    // print-out keeps every row anyway.
                    if (chunk.rowCount() >= kChunkRows || since.elapsed() >= kChunkMs) {
                        hand(chunk, &handed);
                        chunk = fresh();
                        since.restart();
                    }
                } else if (resume.on()) {
                    // Handed over only if no row handed before comes after it.
                    if (resume.meet(chunk.rowPrint(row)))
                        held = fresh();
                    else
                        held.appendRowFrom(chunk, row);
                    chunk.dropLastRow();
                    // The chunk is empty while the read goes over its rows again: the room the
                    // rows it dropped took goes back now and then.
                    if (chunk.m_blocks.size() > 1) chunk = fresh();
                } else if (resume.meet(chunk.rowPrint(row))) {
                    // Handed before the statement ran again, and met only now.
                    chunk.dropLastRow();
                } else {
                    prints.push_back(chunk.rowPrint(row));
                    if (chunk.rowCount() >= kChunkRows || since.elapsed() >= kChunkMs) {
                        hand(chunk, &handed);
                        chunk = fresh();
                        since.restart();
                        // Far ahead of the window: the read lets go of the file until the window
                        // has taken half of what waits, so that nobody's commit waits for the
                        // window meanwhile, and then goes on after the rows it handed.
                        std::unique_lock<std::mutex> lock(m_mutex);
                        if (m_waiting >= kMostWaiting) {
                            letGo(stmt.get());
                            m_cond.wait(lock, [this] { return m_waiting < kMostWaiting / 2 || over(); });
                            lock.unlock();
                            m_giveWay = false;
                            runAgain();
                            continue;
                        }
                    }
                }
            } else if (rc == SQLITE_DONE) {
                // The read's hold of the file ends before the rows wait to be taken.
                letGo(stmt.get());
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
                letGo(stmt.get());
                m_giveWay = false;
                ++m_restarts;
                // The lock it meets now is the write's it gave way to.
                m_gaveWay = true;
                runAgain();
                since.restart();
            }
        }
        m_holds = false;
        // Ended here: the rows read for the list so far are the window's, which reads on after them.
        if (m_endHere && !m_stop && !m_whole) hand(chunk, &handed);
    } catch (...) {
        // Whatever failed (the engine, memory) is the read's failure, handed to its taker: nothing
        // leaves the thread. A statement that cannot be prepared here is read by the owner.
        m_holds = false;
        if (!m_cannotRun) fail(std::current_exception());
    }
    sqlite3_progress_handler(db, 0, nullptr, nullptr);
    sqlite3_busy_handler(db, nullptr, nullptr);
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_endHere) {
            prints.resize(std::min(prints.size(), size_t(handed)));
            m_handedPrints = std::move(prints);
        }
        if (m_stop) {
            m_chunks.clear();
            m_waiting = 0;
            m_frontTaken = 0;
        }
        m_done = true;
    }
    m_cond.notify_all();
}

int SideRead::take(Recordset& rows, int maxRows, bool wait, sqlite3* owner) {
    std::unique_lock<std::mutex> lock(m_mutex);
    startOver(rows);
    if (wait) {
        // A read held up by a lock is waited for as the owner's own reads wait for one (and fails
        // as they do), but for the owner's own write: while it keeps new reads out (its
        // connection's transaction holds the file until this thread commits) the read cannot go
        // on before the commit, and the rest is read on the owner. The owner's lock does not
        // change while its thread waits here.
        const bool ownerKeepsReadsOut = owner && lockHeldOn(owner) >= SQLITE_LOCK_PENDING;
        m_cond.wait(lock, [&] { return m_waiting >= maxRows || m_done || (ownerKeepsReadsOut && m_heldUp); });
        if (m_waiting < maxRows && !m_done) {
            // Under the lock that saw the read still running: the read learns it ends here before
            // it can end by itself, and so keeps the prints of what it handed for the rest.
            m_endHere = true;
            m_cond.notify_all();
            lock.unlock();
            return readRestOn(rows, owner);
        }
    }
    startOver(rows);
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
    if (m_done && m_chunks.empty() && m_failure) std::rethrow_exception(std::exchange(m_failure, nullptr));
    return taken;
}

void SideRead::startOver(Recordset& rows) {
    if (m_takenStart == m_startedOver) return;
    // The rows taken are of a state a write has since changed: the taker holds none of them.
    rows.clearRows();
    rows.m_pos = -1;
    m_takenStart = m_startedOver;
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
        m_cond.wait(lock, [this] { return m_done; });
        handedPrints = std::move(m_handedPrints);
    }
    if (m_whole) {
        // Rows of one state: all of them as the owner sees them, none of those taken before.
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_chunks.clear();
            m_waiting = 0;
            m_frontTaken = 0;
            m_takenStart = m_startedOver;
        }
        handedPrints.clear();
        rows.clearRows();
        rows.m_pos = -1;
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
        one.appendRow(stmt.get(), cols);
        const quint64 print = one.rowPrint(one.rowCount() - 1);
        if (!resume.on()) {
            // Past the last handed row: a handed row met only here is not listed twice.
            if (!resume.meet(print)) rows.appendRowFrom(one, one.rowCount() - 1);
        } else if (resume.meet(print)) {
            held = fresh();
        } else {
            held.appendRowFrom(one, one.rowCount() - 1);
        }
        one.dropLastRow();
        if (one.m_blocks.size() > 1) one = fresh();
    }
    for (int r = 0; r < held.rowCount(); ++r)
        rows.appendRowFrom(held, r);
    return rows.rowCount() - before;
}

void SideRead::waitFor(int rows, int ms, sqlite3* owner) {
    // Opening a connection of its own derives the key: the wait for it is not the list's.
    constexpr int kOpenWaitMs = 5000;
    // Looks of the engine in a millisecond of its work, about; the longest wait for a read held up
    // by a lock (it fails meanwhile when its wait is short).
    constexpr int kLooksPerMs = 40;
    constexpr int kMostHeldUpMs = 500;
    // The engine's work is counted so that a loaded machine gives the same rows, but the window
    // waits for it no longer than this many times ms however slowly the read goes: where the read
    // got little of a processor (a machine loaded several times over, a statement whose every step
    // is long) the window stood frozen for seconds.
    constexpr int kMostWaitTimes = 10;
    // Nothing to wait for while the owner's own write keeps the read out.
    const bool ownerKeepsReadsOut = owner && lockHeldOn(owner) >= SQLITE_LOCK_PENDING;
    std::unique_lock<std::mutex> lock(m_mutex);
    m_cond.wait_for(lock, std::chrono::milliseconds(kOpenWaitMs), [this] { return m_stepping || m_done || m_heldUp; });
    if (ownerKeepsReadsOut && m_heldUp) return;
    const int until = m_looks + ms * kLooksPerMs;
    const auto start = std::chrono::steady_clock::now();
    const auto most = start + std::chrono::milliseconds(qint64(ms) * kMostWaitTimes);
    const auto mostHeldUp = start + std::chrono::milliseconds(kMostHeldUpMs);
    // The wait sleeps until something it waits for happens: rows handed over, the read's end, a
    // lock holding it up (each wakes it), the engine's work done (its look wakes it) or the time
    // up. It looked every millisecond, which kept the window's thread busy for all of a long wait.
    // A read held up by a lock is waited for as the window's own read waited for one, its busy
    // time, but briefly: it fails meanwhile, or goes on beside and the window answers.
    m_looksWanted = until;
    for (;;) {
        if (m_waiting >= rows || m_done || m_looks >= until) break;
        const auto now = std::chrono::steady_clock::now();
        if (now >= most) break;
        if (m_heldUp && (ownerKeepsReadsOut || now >= mostHeldUp)) break;
        m_cond.wait_until(lock, m_heldUp ? std::min(most, mostHeldUp) : most);
    }
    m_looksWanted = std::numeric_limits<int>::max();
}

bool SideRead::ended() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_done && m_chunks.empty() && !m_failure;
}

// --- The reads of one connection ------------------------------------------------------------

SideReads::SideReads(QString path, const QString& password, int busyMs, FileId file)
    : m_path(std::move(path)), m_filePath(fileOf(m_path)), m_file(file), m_key(password.toUtf8()), m_busyMs(busyMs) {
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
    auto read = std::make_shared<SideRead>(sql, params, whole, m_busyMs.load(), m_file);
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_closed) return nullptr;
    reapLocked();
    m_reads.push_back({read, std::thread([this, read] {
                           // Nothing leaves this thread: every failure is the read's, handed to its taker.
                           Kept kept;
                           tOpening = read.get();
                           try {
                               kept = takeConnection(*read);
                           } catch (...) {
                               // No connection of its own: the window reads the list itself, in
                               // steps, as before reads went beside (and fails as it would have).
                               read->m_cannotRun = true;
                           }
                           tOpening = nullptr;
                           if (kept.conn) {
                               read->run(kept.conn->handle());
                               try {
                                   giveBack(std::move(kept));
                               } catch (...) {
                                   // Not kept (no room for it): it closes here.
                               }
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
        if (!r.read->m_finished && !r.read->over() && r.read->giveWay()) any = true;
    return any;
}

void SideReads::dropKept() {
    std::vector<Kept> idle;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        ++m_generation;
        idle.swap(m_idle);
    }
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

SideReads::Kept SideReads::takeConnection(SideRead& read) {
    Kept kept;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        kept.generation = m_generation;
        while (!m_idle.empty() && !kept.conn) {
            Kept idle = std::move(m_idle.back());
            m_idle.pop_back();
            // A kept connection reads the file it opened: one since renamed over is another.
            if (fileIdOf(idle.conn->handle()) == m_file && idle.generation == m_generation)
                kept.conn = std::move(idle.conn);
        }
    }
    if (kept.conn || read.over()) return kept;
    // The wait for a lock is the window connection's own (see SideRead::currentEnds for a read no
    // longer wanted meanwhile).
    auto conn = std::make_unique<Connection>();
    conn->openReadOnly(m_path, QString::fromUtf8(m_key), m_busyMs);
    // The path may name another file by now (a restore, a copy put in its place): the read is of
    // the window's file or none.
    if (m_file.known() && fileIdOf(conn->handle()) != m_file)
        throw DbError(ErrBadArgument, QStringLiteral("The data file was replaced since it was opened."));
    kept.conn = std::move(conn);
    return kept;
}

void SideReads::giveBack(Kept kept) {
    // A kept connection holds no pages of its last read: a list's read fills its cache.
    sqlite3_db_release_memory(kept.conn->handle());
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_closed || m_idle.size() >= kConnectionsKept || kept.generation != m_generation) return; // closed as it goes
    m_idle.push_back(std::move(kept));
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
