/*
 * Holds the rows a query answers, packed into large memory blocks as tagged cells, with a cursor
 * over them. Rows arrive at once (fill), step by step from the recordset's own statement (start,
 * fetchMore), or from a read on another connection (startBeside, takeBeside); the cursor tests
 * isBOF and isEOF fetch more on demand. m_rowStart maps each row number to its first cell, so rows
 * can be removed, inserted, replaced or read again by moving pointers while old bytes stay in
 * their block until the next clearRows. Full-size blocks go to a process-wide pool on release and
 * are reused by the next fill.
 */
#include "app/db/recordset.h"

#include "app/db/dberror.h"
#include "app/db/engine.h"
#include "app/db/sideread.h"

#include <QHashFunctions>

#include <QRegularExpression>
#include <algorithm>
#include <atomic>
#include <cstring>
#include <limits>
#include <mutex>
#include <new>
#include <sys/mman.h>

namespace db {

namespace {

const QString kClosedText = QStringLiteral("Operation is not allowed when the object is closed.");
const QString kNoCurrentText =
    QStringLiteral("Either BOF or EOF is True, or the current record has been deleted. Requested "
                   "operation requires a current record.");
const QString kNotFoundText =
    QStringLiteral("Item cannot be found in the collection corresponding to the requested name or "
                   "ordinal.");

// Glob with * or % for any run of characters, compared without regard to case.
bool wildcardMatch(const QString& text, const QString& pattern) {
    // Each * or % becomes .*, every other character is escaped, and the whole text must match:
    // pen* matches "Penny Black" but not "A pen".
    QString rx;
    rx.reserve(pattern.size() * 2 + 2);
    for (const QChar c : pattern) {
        if (c == QLatin1Char('*') || c == QLatin1Char('%'))
            rx += QLatin1String(".*");
        else
            rx += QRegularExpression::escape(QString(c));
    }
    const QRegularExpression re(QRegularExpression::anchoredPattern(rx),
                                QRegularExpression::CaseInsensitiveOption |
                                    QRegularExpression::DotMatchesEverythingOption);
    return re.match(text).hasMatch();
}

} // namespace

Recordset::Recordset() = default;
Recordset::~Recordset() = default;
// Moving hands over the block owners: the blocks stay where they are mapped, so the moved row
// pointers still point at their cells.
Recordset::Recordset(Recordset&& other) noexcept = default;
Recordset& Recordset::operator=(Recordset&& other) noexcept = default;

void Recordset::BlockFree::operator()(unsigned char* p) const {
    // A standard-size block goes to the pool when it has room; any other block, or one the full
    // pool refuses, is unmapped.
    if (!keepBlock(p, bytes)) munmap(p, bytes);
}

void Recordset::StmtCloser::operator()(sqlite3_stmt* stmt) const {
    sqlite3_finalize(stmt);
}

namespace {

// Cell tags: the type byte of each cell in a row.
enum Tag : unsigned char { TNull, TInt8, TInt16, TInt32, TInt64, TReal, TText, TBlob };

// Rows go into blocks that double from the first size up to the full size, so a small answer
// takes little memory and a long list few large blocks; a row larger than its block gets a
// block of its own size.
constexpr size_t kFirstBlockBytes = size_t(64) << 10;
constexpr size_t kBlockBytes = size_t(2) << 20;

// Texts and blobs: the length in one byte below 255, else 255 and four bytes.
inline size_t lengthBytes(quint32 size) {
    // 255 marks the long form, so a length of 254 takes one byte and one of 255 takes five.
    return size < 255 ? 1 : 5;
}

// Blocks of the standard size given back by recordsets that closed or read again, for the next
// fill: a fresh block's pages are cleared by the system, which costs a long list (300,000 stamps
// fill some 28 blocks) nearly a tenth of its reading. As many are kept as the longest lists
// take; the rest go back to the system.
constexpr size_t kBlocksKept = 32;

// Never destroyed: a recordset held by an object destroyed at exit still gives its blocks back.
std::mutex& keptBlocksLock() {
    static auto* lock = new std::mutex;
    return *lock;
}

std::vector<void*>& keptBlocks() {
    static auto* blocks = new std::vector<void*>;
    return *blocks;
}

void* takeKeptBlock() {
    std::lock_guard<std::mutex> guard(keptBlocksLock());
    std::vector<void*>& blocks = keptBlocks();
    if (blocks.empty()) return nullptr;
    void* block = blocks.back();
    blocks.pop_back();
    return block;
}

} // namespace

bool Recordset::keepBlock(unsigned char* p, size_t bytes) {
    if (bytes != kBlockBytes) return false;
    std::lock_guard<std::mutex> guard(keptBlocksLock());
    std::vector<void*>& blocks = keptBlocks();
    // A full pool answers false, and the caller unmaps the block itself.
    if (blocks.size() >= kBlocksKept) return false;
    blocks.push_back(p);
    return true;
}

size_t Recordset::keptBlockCount() {
    std::lock_guard<std::mutex> guard(keptBlocksLock());
    return keptBlocks().size();
}

namespace {

// A block of rows: mapped with its pages present, as huge pages where the kernel gives them for
// the asking (a block of the standard size is placed on a huge-page boundary for that), so that
// filling it costs neither a fault per 4 KiB page nor a TLB miss per page when it is read.
void* mapBlock(size_t bytes) {
    if (bytes == kBlockBytes) {
        // A pooled block skips the mapping and the page clearing; rows point only at bytes written
        // after it was taken.
        if (void* kept = takeKeptBlock()) return kept;
        // Map one block more and give back what lies outside the aligned block.
        const size_t span = bytes + kBlockBytes;
        void* raw = mmap(nullptr, span, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (raw != MAP_FAILED) {
            const uintptr_t start = reinterpret_cast<uintptr_t>(raw);
            // Rounds up to the next multiple of the block size: a mapping starting at 3 MiB gives
            // 4 MiB, its aligned block ends at 6 MiB, and the pieces from 3 to 4 MiB and from 6 to
            // 7 MiB are unmapped.
            const uintptr_t aligned = (start + kBlockBytes - 1) & ~uintptr_t(kBlockBytes - 1);
            const uintptr_t end = aligned + bytes;
            // An already aligned start leaves no head to give back; the whole spare block then
            // lies after end.
            if (aligned > start) munmap(raw, aligned - start);
            if (start + span > end) munmap(reinterpret_cast<void*>(end), start + span - end);
            void* mem = reinterpret_cast<void*>(aligned);
            // Both are requests: without them the pages come one fault at a time, as before.
            madvise(mem, bytes, MADV_HUGEPAGE);
            madvise(mem, bytes, MADV_POPULATE_WRITE);
            return mem;
        }
    }
    // Other sizes, and a standard block whose larger mapping failed, take a plain mapping; only
    // this one throws bad_alloc.
    void* mem = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_POPULATE, -1, 0);
    if (mem == MAP_FAILED) throw std::bad_alloc();
    return mem;
}

} // namespace

void Recordset::SideHold::stop() noexcept {
    if (read) read->stop();
    read.reset();
}

void Recordset::cancelFetch() {
    // Only a fetch that had not ended leaves the rows marked cut; a complete answer stays whole.
    if (!isComplete()) m_cut = true;
    m_stmt.reset();
    m_side.stop();
}

void Recordset::close() {
    m_stmt.reset();
    m_side.stop();
    m_open = false;
    m_columns.clear();
    m_index.clear();
    clearRows();
    m_pos = -1;
}

void Recordset::clearRows() {
    // Swapping with an empty vector frees the pointer array's capacity, which clear() would keep.
    std::vector<const unsigned char*>().swap(m_rowStart);
    m_blocks.clear();
    m_free = nullptr;
    m_freeLeft = 0;
    m_rows = 0;
    m_cut = false;
    // Every fill in the process gets a stamp no earlier fill had; atomic, as recordsets may be
    // cleared on several threads at once.
    static std::atomic<quint64> stamps{0};
    m_fillStamp = ++stamps;
}

void Recordset::readColumns(sqlite3_stmt* stmt) {
    m_columns.clear();
    m_index.clear();
    const int cols = sqlite3_column_count(stmt);
    m_columns.reserve(size_t(cols));
    for (int c = 0; c < cols; ++c) {
        Column column;
        column.name = QString::fromUtf8(sqlite3_column_name(stmt, c));
        if (const char* decl = sqlite3_column_decltype(stmt, c)) column.declType = QString::fromUtf8(decl);
        const QString key = column.name.toLower();
        // With duplicate names the first column wins a lookup by name: for SELECT a.id, b.id, "id"
        // finds column 0 and the second is reached by number only.
        if (!m_index.contains(key)) m_index.insert(key, c);
        m_columns.push_back(std::move(column));
    }
}

void Recordset::start(Stmt stmt) {
    clearRows();
    readColumns(stmt.get());
    // The statement is kept for fetchMore; no row has been read yet, so the cursor stands before
    // the first.
    m_stmt = std::move(stmt);
    m_open = true;
    m_pos = -1;
}

void Recordset::startBeside(sqlite3_stmt* stmt, std::shared_ptr<detail::SideRead> side) {
    clearRows();
    // The local statement only gives the column names; its rows come from the side read, and the
    // statement stays the caller's to finalize.
    readColumns(stmt);
    m_stmt.reset();
    m_side.stop();
    m_side.read = std::move(side);
    m_open = true;
    m_pos = -1;
}

bool Recordset::isComplete() const {
    if (m_stmt) return false;
    if (!m_side.read) return true;
    // A side read that stopped before it ended (an ended one is dropped by takeBeside) leaves rows
    // missing, so the recordset turns complete but cut.
    if (!m_side.read->stopped()) return false;
    // Its connection closed: the rows taken are all the recordset holds.
    m_side.read.reset();
    m_cut = true;
    return true;
}

int Recordset::takeBeside(int maxRows, bool wait) {
    const std::shared_ptr<detail::SideRead> side = m_side.read;
    // The connection of the thread that waits: a read that its write holds up is read on it.
    const auto handle = m_handle.lock();
    int taken = 0;
    // A failed take ends the side read and marks the rows cut before the error goes on.
    try {
        taken = side->take(*this, maxRows, wait, handle ? handle->db : nullptr);
    } catch (...) {
        m_side.stop();
        m_cut = true;
        throw;
    }
    // A read that cannot run beside the writer is read on the waiting thread's own connection
    // instead, but only while nothing was taken, so no row comes twice; without that connection
    // the answer ends empty and cut.
    if (side->cannotRunBeside() && m_rows == 0) {
        if (!handle || !handle->db) {
            m_side.stop();
            m_cut = true;
            return 0;
        }
        taken = side->readOn(*this, *handle, maxRows);
        if (m_pos < 0 && m_rows > 0) m_pos = 0;
        return taken;
    }
    if (side->ended()) m_side.read.reset();
    // The cursor moves to the first row only when this take brought the first rows: taken equal to
    // m_rows.
    if (m_pos < 0 && m_rows > 0 && taken == m_rows) m_pos = 0;
    return taken;
}

int Recordset::takeArrived(int maxRows) {
    // Never waits for a side read; rows of the recordset's own statement are stepped at once.
    if (m_side.read) return takeBeside(maxRows, false);
    return fetchMore(maxRows);
}

void Recordset::waitForRows(int rows, int ms) {
    if (!m_side.read) return;
    const auto handle = m_handle.lock();
    m_side.read->waitFor(rows, ms, handle ? handle->db : nullptr);
}

quint64 Recordset::rowPrint(int row) const {
    const unsigned char* start = m_rowStart[size_t(row)];
    const unsigned char* end = start;
    for (int c = 0; c < columnCount(); ++c)
        end = skipCell(end);
    // Integers are always written in their smallest width, so two rows with equal cells have equal
    // bytes and the same print.
    return quint64(qHashBits(start, size_t(end - start), 0x51ed270b));
}

void Recordset::dropLastRow() {
    if (m_rows == 0) return;
    // The row's bytes stay in their block; only its pointer goes.
    m_rowStart.pop_back();
    --m_rows;
}

void Recordset::fill(sqlite3_stmt* stmt) {
    clearRows();
    sqlite3* db = sqlite3_db_handle(stmt);
    // The columns are read after the first step: a kept statement prepared before the schema
    // changed is prepared again by that step, and may then name other columns.
    int rc = sqlite3_step(stmt);
    readColumns(stmt);
    const int cols = columnCount();
    for (;; rc = sqlite3_step(stmt)) {
        if (rc == SQLITE_DONE) break;
        if (rc != SQLITE_ROW) detail::throwEngine(db, rc);
        appendRow(stmt, cols);
    }
    m_open = true;
    m_pos = m_rows > 0 ? 0 : -1;
}

void Recordset::appendRow(sqlite3_stmt* stmt, int cols) {
    // Each cell is taken once (sqlite3_column_value takes the connection's lock on every call)
    // and its value read once: the sizes pass keeps what it read for the writing pass.
    m_cells.resize(size_t(cols));
    Cell* cells = m_cells.data();
    size_t need = 0;
    for (int c = 0; c < cols; ++c) {
        sqlite3_value* v = sqlite3_column_value(stmt, c);
        Cell& cell = cells[c];
        cell.type = sqlite3_value_type(v);
        switch (cell.type) {
        case SQLITE_INTEGER:
            cell.whole = sqlite3_value_int64(v);
            // Every integer is counted at its widest, nine bytes; the written row may be shorter,
            // and the bytes used are taken from the write pointer below.
            need += 1 + 8;
            break;
        case SQLITE_FLOAT:
            cell.real = sqlite3_value_double(v);
            need += 1 + 8;
            break;
        case SQLITE_TEXT:
        case SQLITE_BLOB:
            cell.data =
                cell.type == SQLITE_TEXT ? static_cast<const void*>(sqlite3_value_text(v)) : sqlite3_value_blob(v);
            cell.size = quint32(sqlite3_value_bytes(v));
            need += 1 + lengthBytes(cell.size) + cell.size;
            break;
        default:
            need += 1;
            break;
        }
    }
    // Blocks grow with the number of blocks already held: 64 KiB for the first, then 128, 256, 512
    // KiB, 1 MiB, and 2 MiB from the sixth on, as the shift stops at five.
    unsigned char* p = roomFor(need, std::min(kFirstBlockBytes << std::min<size_t>(m_blocks.size(), 5), kBlockBytes));
    for (int c = 0; c < cols; ++c) {
        const Cell& cell = cells[c];
        switch (cell.type) {
        case SQLITE_INTEGER: {
            const qint64 x64 = cell.whole;
            // The narrowest tag that holds the value: -5 takes two bytes, 200 three, 70000 five,
            // 5000000000 nine.
            if (x64 >= -128 && x64 <= 127) {
                *p++ = TInt8;
                *p++ = static_cast<unsigned char>(qint8(x64));
            } else if (x64 >= -32768 && x64 <= 32767) {
                *p++ = TInt16;
                const qint16 x = qint16(x64);
                std::memcpy(p, &x, 2);
                p += 2;
            } else if (x64 >= std::numeric_limits<qint32>::min() && x64 <= std::numeric_limits<qint32>::max()) {
                *p++ = TInt32;
                const qint32 x = qint32(x64);
                std::memcpy(p, &x, 4);
                p += 4;
            } else {
                *p++ = TInt64;
                std::memcpy(p, &x64, 8);
                p += 8;
            }
            break;
        }
        case SQLITE_FLOAT:
            *p++ = TReal;
            std::memcpy(p, &cell.real, 8);
            p += 8;
            break;
        case SQLITE_TEXT:
        case SQLITE_BLOB: {
            const quint32 size = cell.size;
            *p++ = cell.type == SQLITE_TEXT ? TText : TBlob;
            if (size < 255) {
                *p++ = static_cast<unsigned char>(size);
            } else {
                *p++ = 255;
                std::memcpy(p, &size, 4);
                p += 4;
            }
            if (size) std::memcpy(p, cell.data, size);
            p += size;
            break;
        }
        default:
            *p++ = TNull;
            break;
        }
    }
    // m_free still points at the row's first tag; moving it past the row keeps m_freeLeft equal to
    // the room after it.
    m_rowStart.push_back(m_free);
    m_freeLeft -= size_t(p - m_free);
    m_free = p;
    ++m_rows;
}

unsigned char* Recordset::roomFor(size_t need, size_t blockBytes) {
    if (need > m_freeLeft) {
        // Blocks come from the system with their pages already mapped: a fill that touched each
        // new page on its own spent a fifth of its time in page faults.
        const size_t bytes = std::max(need, blockBytes);
        void* mem = mapBlock(bytes);
        m_blocks.emplace_back(static_cast<unsigned char*>(mem), BlockFree{bytes});
        m_free = m_blocks.back().get();
        m_freeLeft = bytes;
    }
    // Only room is promised: each caller moves m_free and m_freeLeft past what it wrote.
    return m_free;
}

Recordset Recordset::copyRows(int from, int to) const {
    // Bounds are clamped, not checked: on 5 rows copyRows(-3, 10) copies rows 0 to 4, and a to
    // below from copies none.
    from = std::clamp(from, 0, m_rows);
    to = std::clamp(to, from, m_rows);
    Recordset copy;
    // A fresh stamp for the copy; it has no statement, side read or handle, so it is complete and
    // requery refuses it as closed.
    copy.clearRows();
    copy.m_sql = m_sql;
    copy.m_params = m_params;
    copy.m_columns = m_columns;
    copy.m_index = m_index;
    copy.m_open = true;
    copy.m_rowStart.reserve(size_t(to - from));
    const int cols = columnCount();
    for (int row = from; row < to; ++row) {
        const unsigned char* start = m_rowStart[size_t(row)];
        const unsigned char* end = start;
        for (int c = 0; c < cols; ++c)
            end = skipCell(end);
        const size_t bytes = size_t(end - start);
        // Blocks of the standard size: a copy is soon dropped, and those are kept for the next.
        unsigned char* p = copy.roomFor(bytes, kBlockBytes);
        if (bytes) std::memcpy(p, start, bytes);
        copy.m_rowStart.push_back(p);
        copy.m_free += bytes;
        copy.m_freeLeft -= bytes;
        ++copy.m_rows;
    }
    copy.m_pos = copy.m_rows > 0 ? 0 : -1;
    return copy;
}

QList<int> Recordset::rereadRows(const QString& keyField, const QVariantList& keys, const QString& sql,
                                 const QVariantList& params) {
    requireOpen();
    ensureRows();
    const int keyCol = requireColumn(keyField);
    QHash<QString, QVariant> wanted; // key text -> key
    // Keys are matched by their text, so the key 5 and the text "5" find the same rows.
    for (const QVariant& k : keys)
        wanted.insert(k.toString(), k);
    QList<int> rows;
    QVariantList rowKeys;
    for (int r = 0; r < m_rows && rows.size() < wanted.size(); ++r) {
        const auto it = wanted.constFind(text(r, keyCol));
        if (it == wanted.constEnd()) continue;
        rows.append(r);
        rowKeys.append(*it);
    }
    if (rows.isEmpty()) return rows;
    const std::shared_ptr<detail::Handle> handle = m_handle.lock();
    if (!handle || !handle->db)
        throw DbError(ErrClosed, QStringLiteral("Operation is not allowed when the object is closed."));
    detail::StmtPtr stmt = detail::prepareSingle(handle->db, sql);
    const int cols = columnCount();
    // Only the number of columns is checked; the new cells must follow the recordset's column
    // order.
    if (sqlite3_column_count(stmt.get()) != cols)
        throw DbError(ErrBadArgument, QStringLiteral("The query answers other columns than the recordset holds."));
    QList<int> reread;
    for (int i = 0; i < rows.size(); ++i) {
        sqlite3_reset(stmt.get());
        detail::bindAll(handle->db, stmt.get(), params + QVariantList{rowKeys[i]});
        const int rc = sqlite3_step(stmt.get());
        // A key the query no longer finds leaves its row as it was and out of the answer.
        if (rc == SQLITE_DONE) continue;
        if (rc != SQLITE_ROW) detail::throwEngine(handle->db, rc);
        // The new cells go after the last row, and the row points at them from now on.
        appendRow(stmt.get(), cols);
        // The appended row's pointer takes the old row's place and the extra slot is dropped: the
        // row keeps its number, and its old bytes stay unused in their block.
        m_rowStart[size_t(rows[i])] = m_rowStart.back();
        m_rowStart.pop_back();
        --m_rows;
        reread.append(rows[i]);
    }
    return reread;
}

void Recordset::appendRowFrom(const Recordset& from, int fromRow) {
    m_rowStart.push_back(
        copyRowIn(from, fromRow, std::min(kFirstBlockBytes << std::min<size_t>(m_blocks.size(), 5), kBlockBytes)));
    ++m_rows;
}

const unsigned char* Recordset::copyRowIn(const Recordset& from, int fromRow, size_t blockBytes) {
    requireOpen();
    // Rows are copied as bytes, which holds only when both recordsets have the same number of
    // columns; their types are not compared.
    if (from.columnCount() != columnCount())
        throw DbError(ErrBadArgument, QStringLiteral("The rows hold other columns than the recordset holds."));
    if (fromRow < 0 || fromRow >= from.m_rows)
        throw DbError(ErrBadArgument, QStringLiteral("Row %1 is out of range.").arg(fromRow));
    const unsigned char* start = from.m_rowStart[size_t(fromRow)];
    const unsigned char* end = start;
    for (int c = 0; c < columnCount(); ++c)
        end = skipCell(end);
    const size_t bytes = size_t(end - start);
    unsigned char* p = roomFor(bytes, blockBytes);
    if (bytes) std::memcpy(p, start, bytes);
    m_free += bytes;
    m_freeLeft -= bytes;
    return p;
}

void Recordset::removeRow(int row) {
    requireOpen();
    if (row < 0 || row >= m_rows) throw DbError(ErrBadArgument, QStringLiteral("Row %1 is out of range.").arg(row));
    // The row's bytes stay in their block until the rows are read anew.
    m_rowStart.erase(m_rowStart.begin() + row);
    --m_rows;
    // The cursor stays on its row: with the cursor on 3, removing row 1 gives 2; removing the last
    // row while on it gives the new last; removing the only row leaves -1.
    if (m_pos > row || m_pos >= m_rows) --m_pos;
    if (m_pos < 0 && m_rows > 0) m_pos = 0;
}

void Recordset::insertRowFrom(int at, const Recordset& from, int fromRow) {
    requireOpen();
    if (at < 0 || at > m_rows) throw DbError(ErrBadArgument, QStringLiteral("Row %1 is out of range.").arg(at));
    const unsigned char* p = copyRowIn(from, fromRow, kBlockBytes);
    m_rowStart.insert(m_rowStart.begin() + at, p);
    ++m_rows;
    // A cursor on or after the insert point moves with its row; a cursor before the first row
    // moves to row 0.
    if (m_pos >= at) ++m_pos;
    if (m_pos < 0) m_pos = 0;
}

void Recordset::replaceRowFrom(int at, const Recordset& from, int fromRow) {
    requireOpen();
    if (at < 0 || at >= m_rows) throw DbError(ErrBadArgument, QStringLiteral("Row %1 is out of range.").arg(at));
    // The old bytes stay unused in their block until the rows are read again.
    m_rowStart[size_t(at)] = copyRowIn(from, fromRow, kBlockBytes);
}

int Recordset::fetchMore(int maxRows) {
    // A side read waits for its rows here, where takeArrived does not.
    if (m_side.read) return takeBeside(maxRows, true);
    if (!m_stmt) return 0;
    const int cols = columnCount();
    sqlite3_stmt* stmt = m_stmt.get();
    int read = 0;
    while (read < maxRows) {
        const int rc = sqlite3_step(stmt);
        if (rc == SQLITE_DONE) {
            m_stmt.reset();
            break;
        }
        if (rc != SQLITE_ROW) {
            sqlite3* db = sqlite3_db_handle(stmt);
            try {
                detail::throwEngine(db, rc);
            } catch (...) {
                // On an error the statement is finalized and the rows read so far stay, marked
                // cut.
                m_stmt.reset();
                m_cut = true;
                throw;
            }
        }
        appendRow(stmt, cols);
        ++read;
    }
    // A cursor that stood on "no rows yet" stands on the first row once there is one, as after a
    // fill at once.
    if (m_pos < 0 && m_rows > 0 && read == m_rows) m_pos = 0;
    return read;
}

void Recordset::fetchAll() {
    // Reads in batches of 4096 rows until no statement or side read is left.
    while (!isComplete())
        fetchMore(4096);
}

void Recordset::reserveRows(int rows) {
    if (rows > 0) m_rowStart.reserve(size_t(rows));
}

void Recordset::requery() {
    requireOpen();
    const auto handle = m_handle.lock();
    if (!handle || !handle->db) throw DbError(ErrClosed, kClosedText);
    m_stmt.reset();
    m_side.stop();
    detail::StmtPtr stmt = detail::prepareSingle(handle->db, m_sql);
    detail::bindAll(handle->db, stmt.get(), m_params);
    std::shared_ptr<detail::SideRead> side;
    // A side read is started only for a progressive recordset whose statement the handle lets run
    // beside; otherwise a progressive one steps its own statement and any other is filled at once.
    if (m_progressive && handle->canReadBeside(stmt.get())) side = handle->sideReads->start(m_sql, m_params, m_whole);
    if (side) {
        // The old row count is taken before startBeside clears it, so the new list reserves as
        // many row slots.
        const int reserve = m_rows;
        startBeside(stmt.get(), std::move(side));
        reserveRows(reserve);
    } else if (m_progressive) {
        const int reserve = m_rows;
        start(Stmt(stmt.release()));
        reserveRows(reserve);
        handle->addPending(weak_from_this());
    } else {
        fill(stmt.get());
    }
}

bool Recordset::isBOF() const {
    // A const test fetches one row when none is held yet, so an empty answer is told from one
    // still arriving.
    if (m_pos < 0 && m_rows == 0 && !isComplete()) const_cast<Recordset*>(this)->fetchMore(1);
    return m_rows == 0 || m_pos < 0;
}

bool Recordset::isEOF() const {
    // On or past the last row held, up to 256 more rows are fetched, so a moveNext loop reads the
    // answer in batches.
    if (m_pos >= m_rows - 1 && !isComplete()) const_cast<Recordset*>(this)->fetchMore(256);
    return m_rows == 0 || m_pos >= m_rows;
}

QString Recordset::columnName(int col) const {
    return col >= 0 && col < columnCount() ? m_columns[size_t(col)].name : QString();
}

QString Recordset::columnDeclType(int col) const {
    return col >= 0 && col < columnCount() ? m_columns[size_t(col)].declType : QString();
}

int Recordset::fieldIndex(const QString& name) const {
    return m_index.value(name.toLower(), -1);
}

const unsigned char* Recordset::skipCell(const unsigned char* p) {
    // A cell's length is its tag byte plus its payload: a 300-byte text is 1 + 1 + 4 + 300 bytes,
    // so the next cell starts 306 bytes on.
    switch (*p) {
    case TInt8:
        return p + 2;
    case TInt16:
        return p + 3;
    case TInt32:
        return p + 5;
    case TInt64:
    case TReal:
        return p + 9;
    case TText:
    case TBlob: {
        quint32 size = p[1];
        if (size < 255) return p + 2 + size;
        std::memcpy(&size, p + 2, 4);
        return p + 6 + size;
    }
    default:
        return p + 1;
    }
}

const unsigned char* Recordset::cellAt(int row, int col) const {
    if (row < 0 || row >= m_rows || col < 0 || col >= columnCount()) return nullptr;
    const unsigned char* p = m_rowStart[size_t(row)];
    for (int c = 0; c < col; ++c)
        p = skipCell(p);
    return p;
}

namespace {

qint64 wholeOf(const unsigned char* p) {
    switch (*p) {
    case TInt8:
        // Cast to a signed byte first, so the stored byte 0xFF reads back as -1.
        return qint8(p[1]);
    case TInt16: {
        qint16 v;
        std::memcpy(&v, p + 1, 2);
        return v;
    }
    case TInt32: {
        qint32 v;
        std::memcpy(&v, p + 1, 4);
        return v;
    }
    default: {
        qint64 v;
        std::memcpy(&v, p + 1, 8);
        return v;
    }
    }
}

double realOf(const unsigned char* p) {
    double d;
    std::memcpy(&d, p + 1, 8);
    return d;
}

const char* bytesOf(const unsigned char* p, quint32* size) {
    *size = p[1];
    if (*size < 255) return reinterpret_cast<const char*>(p + 2);
    std::memcpy(size, p + 2, 4);
    return reinterpret_cast<const char*>(p + 6);
}

} // namespace

CellType Recordset::cellType(int row, int col) const {
    const unsigned char* p = cellAt(row, col);
    if (!p) return CellType::Null;
    switch (*p) {
    case TInt8:
    case TInt16:
    case TInt32:
    case TInt64:
        return CellType::Integer;
    case TReal:
        return CellType::Real;
    case TText:
        return CellType::Text;
    case TBlob:
        return CellType::Blob;
    default:
        return CellType::Null;
    }
}

QVariant Recordset::value(int row, int col) const {
    return cellValue(cellAt(row, col));
}

template <typename Take> bool Recordset::walkCells(int row, const int* cols, int count, Take take) const {
    int last = -1;
    for (int i = 0; i < count; ++i)
        last = std::max(last, cols[i]);
    // One walk over the row up to the highest column asked for; a column asked twice fills both
    // slots, and a negative one none.
    if (row < 0 || row >= m_rows || last >= columnCount()) return false;
    const unsigned char* p = m_rowStart[size_t(row)];
    for (int c = 0; c <= last; ++c) {
        for (int i = 0; i < count; ++i)
            if (cols[i] == c) take(i, p);
        p = skipCell(p);
    }
    return true;
}

void Recordset::values(int row, const int* cols, int count, QVariant* out) const {
    for (int i = 0; i < count; ++i)
        out[i] = QVariant();
    // walkCells answers false for a row out of range or any column past the last, before taking a
    // cell.
    if (walkCells(row, cols, count, [out](int i, const unsigned char* p) { out[i] = cellValue(p); })) return;
    // Out of range as value() answers it, cell by cell.
    for (int i = 0; i < count; ++i)
        out[i] = value(row, cols[i]);
}

void Recordset::numbers(int row, const int* cols, int count, NumberCell* out) const {
    for (int i = 0; i < count; ++i)
        out[i] = NumberCell();
    walkCells(row, cols, count, [out](int i, const unsigned char* p) {
        switch (*p) {
        case TInt8:
        case TInt16:
        case TInt32:
        case TInt64:
            out[i].type = CellType::Integer;
            out[i].whole = wholeOf(p);
            break;
        case TReal:
            out[i].type = CellType::Real;
            out[i].real = realOf(p);
            break;
        case TText:
            out[i].type = CellType::Text;
            break;
        case TBlob:
            out[i].type = CellType::Blob;
            break;
        default:
            break;
        }
    });
}

QVariant Recordset::cellValue(const unsigned char* p) {
    if (!p) return QVariant();
    switch (*p) {
    case TInt8:
    case TInt16:
    case TInt32:
    case TInt64:
        return QVariant(qlonglong(wholeOf(p)));
    case TReal:
        return QVariant(realOf(p));
    case TText: {
        quint32 size;
        const char* s = bytesOf(p, &size);
        // An empty text stays a non-null QString so that "" and NULL can be told apart.
        return size ? QVariant(QString::fromUtf8(s, qsizetype(size))) : QVariant(QString(QLatin1String("")));
    }
    case TBlob: {
        quint32 size;
        const char* s = bytesOf(p, &size);
        return QVariant(size ? QByteArray(s, qsizetype(size)) : QByteArray(""));
    }
    default:
        return QVariant();
    }
}

QString Recordset::text(int row, int col) const {
    const unsigned char* p = cellAt(row, col);
    if (!p) return QString();
    switch (*p) {
    case TInt8:
    case TInt16:
    case TInt32:
    case TInt64:
        return QString::number(wholeOf(p));
    case TReal:
        // Fifteen significant digits: 1.0/3 reads as 0.333333333333333 and 2.5 as 2.5.
        return QString::number(realOf(p), 'g', 15);
    case TText:
    case TBlob: {
        quint32 size;
        const char* s = bytesOf(p, &size);
        return QString::fromUtf8(s, qsizetype(size));
    }
    default:
        return QString();
    }
}

void Recordset::requireOpen() const {
    if (!m_open) throw DbError(ErrClosed, kClosedText);
}

void Recordset::requireCurrent() const {
    requireOpen();
    // Both tests may fetch rows first, so a record still arriving counts as current.
    if (isBOF() || isEOF()) throw DbError(ErrNoCurrentRecord, kNoCurrentText);
}

int Recordset::requireColumn(const QString& name) const {
    const int col = fieldIndex(name);
    if (col < 0) throw DbError(ErrItemNotFound, kNotFoundText);
    return col;
}

void Recordset::moveFirst() {
    requireOpen();
    if (m_rows == 0 && !isComplete()) fetchMore(1);
    if (m_rows > 0) m_pos = 0;
}

void Recordset::moveLast() {
    requireOpen();
    ensureRows();
    if (m_rows > 0) m_pos = m_rows - 1;
}

void Recordset::moveNext() {
    requireOpen();
    // From the last row the cursor may still step to m_rows, the EOF position; only from there
    // does it throw.
    if (isEOF()) throw DbError(ErrNoCurrentRecord, kNoCurrentText);
    ++m_pos;
}

void Recordset::movePrevious() {
    requireOpen();
    if (isBOF()) throw DbError(ErrNoCurrentRecord, kNoCurrentText);
    --m_pos;
}

int Recordset::recordCount() const {
    requireOpen();
    ensureRows();
    return m_rows;
}

void Recordset::setPosition(int row) {
    requireOpen();
    if (row >= m_rows) ensureRows();
    if (row < -1 || row > m_rows) throw DbError(ErrBadArgument, QStringLiteral("Row %1 is out of range.").arg(row));
    m_pos = row;
}

QVariant Recordset::field(const QString& name) const {
    requireCurrent();
    return value(m_pos, requireColumn(name));
}

QVariant Recordset::field(int col) const {
    requireCurrent();
    if (col < 0 || col >= columnCount()) throw DbError(ErrItemNotFound, kNotFoundText);
    return value(m_pos, col);
}

bool Recordset::find(const QString& criteria, int skipRows, bool forward) {
    requireOpen();
    // Accepts field, operator and value, the field optionally in brackets, with =, <>, <, >, <=,
    // >= or LIKE: "[Price] >= 2.5" or "Name LIKE 'pen*'".
    static const QRegularExpression shape(
        QStringLiteral(R"(^\s*\[?([A-Za-z_][A-Za-z0-9_]*)\]?\s*(<=|>=|<>|=|<|>|\bLIKE\b)\s*(.*?)\s*$)"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    const QRegularExpressionMatch m = shape.match(criteria);
    if (!m.hasMatch())
        throw DbError(ErrBadArgument, QStringLiteral("The search condition is not of the form field=value."));
    const int col = requireColumn(m.captured(1));
    const QString op = m.captured(2).toUpper();
    QString raw = m.captured(3);

    bool quoted = false;
    if (raw.size() >= 2 && raw.startsWith(QLatin1Char('\'')) && raw.endsWith(QLatin1Char('\''))) {
        // Inside quotes two quotes stand for one: 'Queen''s Head' searches for Queen's Head.
        raw = raw.mid(1, raw.size() - 2).replace(QLatin1String("''"), QLatin1String("'"));
        quoted = true;
    } else if (raw.size() >= 2 && raw.startsWith(QLatin1Char('#')) && raw.endsWith(QLatin1Char('#'))) {
        // A value between # signs is kept as text and compared as text.
        raw = raw.mid(1, raw.size() - 2);
        quoted = true;
    }
    bool numeric = false;
    const double number = quoted ? 0.0 : raw.toDouble(&numeric);
    if (!quoted && !numeric)
        throw DbError(ErrBadArgument, QStringLiteral("The value of the search condition is neither a "
                                                     "number nor a quoted text."));

    auto matches = [&](int row) {
        const CellType type = cellType(row, col);
        if (type == CellType::Null) return false;
        if (op == QLatin1String("LIKE")) return wildcardMatch(text(row, col), raw);
        int cmp;
        // Numbers are compared as numbers only when both sides are numeric; otherwise as text
        // without case, where "10" sorts before "9".
        if (numeric && (type == CellType::Integer || type == CellType::Real)) {
            const double cell = value(row, col).toDouble();
            cmp = cell < number ? -1 : (cell > number ? 1 : 0);
        } else {
            cmp = QString::compare(text(row, col), raw, Qt::CaseInsensitive);
        }
        if (op == QLatin1String("=")) return cmp == 0;
        if (op == QLatin1String("<>")) return cmp != 0;
        if (op == QLatin1String("<")) return cmp < 0;
        if (op == QLatin1String(">")) return cmp > 0;
        if (op == QLatin1String("<=")) return cmp <= 0;
        return cmp >= 0;
    };

    ensureRows();
    const int step = forward ? 1 : -1;
    // The search starts skipRows rows away from the cursor: forward with 1 from row 3 tests row 4
    // first, and forward from before the first row starts at row 0.
    int row = m_pos + (forward ? skipRows : -skipRows);
    if (row < 0 && forward) row = 0;
    for (; row >= 0 && row < m_rows; row += step) {
        if (matches(row)) {
            m_pos = row;
            return true;
        }
    }
    // No match leaves the cursor at EOF when searching forward, at BOF when searching back.
    m_pos = forward ? m_rows : -1;
    return false;
}

} // namespace db
