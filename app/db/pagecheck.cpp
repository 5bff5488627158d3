#include "app/db/pagecheck.h"

#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <mutex>
#include <new>
#include <sys/stat.h>

namespace db::detail {

namespace {

constexpr char kLayerName[] = "quorvel-checked";
// File controls of this layer's own: the page the file last refused, taken once; the file itself;
// the pages read to note from now on (none: no more).
constexpr int kTakeRefusedPage = 0x51560001;
constexpr int kTheFile = 0x51560002;
constexpr int kNotePagesRead = 0x51560003;
// The engine's smallest page: shorter reads are the header's.
constexpr int kSmallestPage = 512;
// The engine's lock byte: the page holding it is never written, and never read.
constexpr sqlite3_int64 kPendingByte = 0x40000000;

std::atomic<bool> g_checking{true};

sqlite3_vfs* g_system = nullptr; // the engine's own layer, which does the work
sqlite3_vfs g_layer;
sqlite3_io_methods g_methods;

// The engine allocates szOsFile bytes per open file: this record, then the system layer's.
struct CheckedFile {
    sqlite3_file base;
    sqlite3_file* system;
    bool dataFile;         // a database's main file (not a journal, not a temporary file)
    qint64 refusedPage;    // the page last refused, until taken
    FileId id;             // which file it is, as it was opened
    std::atomic<int> lock; // the lock held, as the system layer keeps it
    PagesRead* pagesRead;  // where the reads are noted while a check runs
};

constexpr int alignedSize(int size) {
    return (size + 7) & ~7;
}

CheckedFile* checked(sqlite3_file* f) {
    return reinterpret_cast<CheckedFile*>(f);
}

sqlite3_file* inner(sqlite3_file* f) {
    return checked(f)->system;
}

bool allZeros(const void* data, int size) {
    const auto* bytes = static_cast<const unsigned char*>(data);
    // An encrypted page differs from zeros in its first bytes; the rest is read only for a page
    // that may be zeros.
    if (bytes[0] != 0) return false;
    static const unsigned char zeros[kSmallestPage] = {};
    for (int at = 0; at < size; at += kSmallestPage)
        if (std::memcmp(bytes + at, zeros, size_t(std::min(kSmallestPage, size - at))) != 0) return false;
    return true;
}

// A database without a key begins with the engine's plain header; its pages may be zeros.
bool withoutKey(sqlite3_file* file) {
    static const char header[16] = "SQLite format 3";
    char head[16] = {};
    if (file->pMethods->xRead(file, head, int(sizeof head), 0) != SQLITE_OK) return false;
    return std::memcmp(head, header, sizeof head) == 0;
}

int xClose(sqlite3_file* f) {
    sqlite3_file* s = inner(f);
    return s->pMethods ? s->pMethods->xClose(s) : SQLITE_OK;
}

int xRead(sqlite3_file* f, void* buffer, int amount, sqlite3_int64 offset) {
    CheckedFile* file = checked(f);
    if (file->pagesRead) file->pagesRead->note(offset, amount);
    const int rc = file->system->pMethods->xRead(file->system, buffer, amount, offset);
    // A short read (past the file's end) is the engine's empty page; only whole pages are judged.
    if (rc != SQLITE_OK || !file->dataFile || amount < kSmallestPage) return rc;
    if (!allZeros(buffer, amount) || !g_checking.load(std::memory_order_relaxed)) return rc;
    if (offset <= kPendingByte && kPendingByte < offset + amount) return rc;
    if (withoutKey(file->system)) return rc;
    file->refusedPage = offset / amount + 1;
    return SQLITE_CORRUPT;
}

int xWrite(sqlite3_file* f, const void* buffer, int amount, sqlite3_int64 offset) {
    return inner(f)->pMethods->xWrite(inner(f), buffer, amount, offset);
}
int xTruncate(sqlite3_file* f, sqlite3_int64 size) {
    return inner(f)->pMethods->xTruncate(inner(f), size);
}
int xSync(sqlite3_file* f, int flags) {
    return inner(f)->pMethods->xSync(inner(f), flags);
}
int xFileSize(sqlite3_file* f, sqlite3_int64* size) {
    return inner(f)->pMethods->xFileSize(inner(f), size);
}
int xLock(sqlite3_file* f, int level) {
    const int rc = inner(f)->pMethods->xLock(inner(f), level);
    std::atomic<int>& lock = checked(f)->lock;
    // A write refused its exclusive lock keeps the pending one it took on the way, as the system
    // layer does: new reads are refused from then on.
    if (rc == SQLITE_OK)
        lock.store(level, std::memory_order_relaxed);
    else if (level == SQLITE_LOCK_EXCLUSIVE && lock.load(std::memory_order_relaxed) >= SQLITE_LOCK_RESERVED)
        lock.store(SQLITE_LOCK_PENDING, std::memory_order_relaxed);
    return rc;
}
int xUnlock(sqlite3_file* f, int level) {
    const int rc = inner(f)->pMethods->xUnlock(inner(f), level);
    if (rc == SQLITE_OK) checked(f)->lock.store(level, std::memory_order_relaxed);
    return rc;
}
int xCheckReservedLock(sqlite3_file* f, int* out) {
    return inner(f)->pMethods->xCheckReservedLock(inner(f), out);
}
int xFileControl(sqlite3_file* f, int op, void* arg) {
    if (op == kTakeRefusedPage) {
        *static_cast<qint64*>(arg) = checked(f)->refusedPage;
        checked(f)->refusedPage = 0;
        return SQLITE_OK;
    }
    if (op == kTheFile) {
        *static_cast<CheckedFile**>(arg) = checked(f);
        return SQLITE_OK;
    }
    if (op == kNotePagesRead) {
        checked(f)->pagesRead = static_cast<PagesRead*>(arg);
        return SQLITE_OK;
    }
    return inner(f)->pMethods->xFileControl(inner(f), op, arg);
}
int xSectorSize(sqlite3_file* f) {
    return inner(f)->pMethods->xSectorSize(inner(f));
}
int xDeviceCharacteristics(sqlite3_file* f) {
    return inner(f)->pMethods->xDeviceCharacteristics(inner(f));
}
// Shared memory (write-ahead journals) and mapped reads: the data files use neither (journal mode
// DELETE; the cipher never maps pages), but every call goes on to the system layer that offers it.
int xShmMap(sqlite3_file* f, int region, int size, int extend, void volatile** out) {
    sqlite3_file* s = inner(f);
    return s->pMethods->iVersion >= 2 ? s->pMethods->xShmMap(s, region, size, extend, out) : SQLITE_IOERR_SHMMAP;
}
int xShmLock(sqlite3_file* f, int offset, int n, int flags) {
    sqlite3_file* s = inner(f);
    return s->pMethods->iVersion >= 2 ? s->pMethods->xShmLock(s, offset, n, flags) : SQLITE_IOERR_SHMLOCK;
}
void xShmBarrier(sqlite3_file* f) {
    sqlite3_file* s = inner(f);
    if (s->pMethods->iVersion >= 2) s->pMethods->xShmBarrier(s);
}
int xShmUnmap(sqlite3_file* f, int deleteFlag) {
    sqlite3_file* s = inner(f);
    return s->pMethods->iVersion >= 2 ? s->pMethods->xShmUnmap(s, deleteFlag) : SQLITE_OK;
}
int xFetch(sqlite3_file* f, sqlite3_int64 offset, int amount, void** out) {
    sqlite3_file* s = inner(f);
    // A page handed up as mapped memory would pass the check by: a data file's pages are read.
    if (checked(f)->dataFile || s->pMethods->iVersion < 3) {
        *out = nullptr;
        return SQLITE_OK;
    }
    return s->pMethods->xFetch(s, offset, amount, out);
}
int xUnfetch(sqlite3_file* f, sqlite3_int64 offset, void* p) {
    sqlite3_file* s = inner(f);
    if (checked(f)->dataFile || s->pMethods->iVersion < 3) return SQLITE_OK;
    return s->pMethods->xUnfetch(s, offset, p);
}

int xOpen(sqlite3_vfs*, const char* name, sqlite3_file* f, int flags, int* outFlags) {
    // The engine hands raw room: the record is made in it (the lock is an atomic).
    auto* file = new (f) CheckedFile();
    file->system = reinterpret_cast<sqlite3_file*>(reinterpret_cast<char*>(f) + alignedSize(sizeof(CheckedFile)));
    file->dataFile = (flags & SQLITE_OPEN_MAIN_DB) != 0;
    file->refusedPage = 0;
    file->pagesRead = nullptr;
    const int rc = g_system->xOpen(g_system, name, file->system, flags, outFlags);
    struct stat st {};
    if (rc == SQLITE_OK && file->dataFile && name && ::stat(name, &st) == 0)
        file->id = FileId{quint64(st.st_dev), quint64(st.st_ino)};
    // The engine closes a file whose open failed only when its methods are set.
    file->base.pMethods = file->system->pMethods ? &g_methods : nullptr;
    return rc;
}

int xDelete(sqlite3_vfs*, const char* name, int syncDir) {
    return g_system->xDelete(g_system, name, syncDir);
}
int xAccess(sqlite3_vfs*, const char* name, int flags, int* out) {
    return g_system->xAccess(g_system, name, flags, out);
}
int xFullPathname(sqlite3_vfs*, const char* name, int size, char* out) {
    return g_system->xFullPathname(g_system, name, size, out);
}
void* xDlOpen(sqlite3_vfs*, const char* name) {
    return g_system->xDlOpen(g_system, name);
}
void xDlError(sqlite3_vfs*, int size, char* out) {
    g_system->xDlError(g_system, size, out);
}
void (*xDlSym(sqlite3_vfs*, void* handle, const char* symbol))(void) {
    return g_system->xDlSym(g_system, handle, symbol);
}
void xDlClose(sqlite3_vfs*, void* handle) {
    g_system->xDlClose(g_system, handle);
}
int xRandomness(sqlite3_vfs*, int size, char* out) {
    return g_system->xRandomness(g_system, size, out);
}
int xSleep(sqlite3_vfs*, int microseconds) {
    return g_system->xSleep(g_system, microseconds);
}
int xCurrentTime(sqlite3_vfs*, double* out) {
    return g_system->xCurrentTime(g_system, out);
}
int xGetLastError(sqlite3_vfs*, int size, char* out) {
    return g_system->xGetLastError ? g_system->xGetLastError(g_system, size, out) : 0;
}
int xCurrentTimeInt64(sqlite3_vfs*, sqlite3_int64* out) {
    return g_system->xCurrentTimeInt64(g_system, out);
}
int xSetSystemCall(sqlite3_vfs*, const char* name, sqlite3_syscall_ptr call) {
    return g_system->xSetSystemCall(g_system, name, call);
}
sqlite3_syscall_ptr xGetSystemCall(sqlite3_vfs*, const char* name) {
    return g_system->xGetSystemCall(g_system, name);
}
const char* xNextSystemCall(sqlite3_vfs*, const char* name) {
    return g_system->xNextSystemCall(g_system, name);
}

void registerLayer() {
    sqlite3_initialize();
    g_system = sqlite3_vfs_find(nullptr);
    if (!g_system) return;

    g_methods.iVersion = 3;
    g_methods.xClose = xClose;
    g_methods.xRead = xRead;
    g_methods.xWrite = xWrite;
    g_methods.xTruncate = xTruncate;
    g_methods.xSync = xSync;
    g_methods.xFileSize = xFileSize;
    g_methods.xLock = xLock;
    g_methods.xUnlock = xUnlock;
    g_methods.xCheckReservedLock = xCheckReservedLock;
    g_methods.xFileControl = xFileControl;
    g_methods.xSectorSize = xSectorSize;
    g_methods.xDeviceCharacteristics = xDeviceCharacteristics;
    g_methods.xShmMap = xShmMap;
    g_methods.xShmLock = xShmLock;
    g_methods.xShmBarrier = xShmBarrier;
    g_methods.xShmUnmap = xShmUnmap;
    g_methods.xFetch = xFetch;
    g_methods.xUnfetch = xUnfetch;

    g_layer.iVersion = g_system->iVersion < 3 ? g_system->iVersion : 3;
    g_layer.szOsFile = alignedSize(sizeof(CheckedFile)) + g_system->szOsFile;
    g_layer.mxPathname = g_system->mxPathname;
    g_layer.zName = kLayerName;
    g_layer.xOpen = xOpen;
    g_layer.xDelete = xDelete;
    g_layer.xAccess = xAccess;
    g_layer.xFullPathname = xFullPathname;
    g_layer.xDlOpen = xDlOpen;
    g_layer.xDlError = xDlError;
    g_layer.xDlSym = xDlSym;
    g_layer.xDlClose = xDlClose;
    g_layer.xRandomness = xRandomness;
    g_layer.xSleep = xSleep;
    g_layer.xCurrentTime = xCurrentTime;
    g_layer.xGetLastError = xGetLastError;
    if (g_layer.iVersion >= 2) g_layer.xCurrentTimeInt64 = xCurrentTimeInt64;
    if (g_layer.iVersion >= 3) {
        g_layer.xSetSystemCall = xSetSystemCall;
        g_layer.xGetSystemCall = xGetSystemCall;
        g_layer.xNextSystemCall = xNextSystemCall;
    }
    sqlite3_vfs_register(&g_layer, 1);
}

} // namespace

const char* checkedFileLayer() {
    static std::once_flag once;
    std::call_once(once, registerLayer);
    return g_system ? kLayerName : nullptr;
}

qint64 takeRefusedZeroPage(sqlite3* db) {
    qint64 page = 0;
    if (!db || sqlite3_file_control(db, "main", kTakeRefusedPage, &page) != SQLITE_OK) return 0;
    return page;
}

namespace {
CheckedFile* mainFileOf(sqlite3* db) {
    CheckedFile* file = nullptr;
    if (!db || sqlite3_file_control(db, "main", kTheFile, &file) != SQLITE_OK) return nullptr;
    return file;
}
} // namespace

FileId fileIdOf(sqlite3* db) {
    const CheckedFile* file = mainFileOf(db);
    return file ? file->id : FileId{};
}

sqlite3_file* systemFileOf(sqlite3* db) {
    CheckedFile* file = mainFileOf(db);
    return file ? file->system : nullptr;
}

int lockHeldOn(sqlite3* db) {
    const CheckedFile* file = mainFileOf(db);
    return file ? file->lock.load(std::memory_order_relaxed) : SQLITE_LOCK_NONE;
}

namespace {
const QString kZeroPageRefusal = QStringLiteral(": page %1 of the data file reads as all zeros");
}

QString zeroPageRefusalText(qint64 page) {
    return kZeroPageRefusal.arg(page);
}

bool isZeroPageRefusal(const QString& description) {
    const QString tail = kZeroPageRefusal.section(QStringLiteral("%1"), 1);
    return description.contains(QStringLiteral("database disk image is malformed")) && description.endsWith(tail);
}

PagesRead::PagesRead(sqlite3* db, int pageSize, qint64 pageCount) : m_pageSize(pageSize) {
    if (!db || pageCount <= 0) return;
    m_read.assign(size_t(pageCount) + 1, false);
    if (sqlite3_file_control(db, "main", kNotePagesRead, this) != SQLITE_OK) {
        m_read.clear();
        return;
    }
    m_db = db;
    sqlite3_db_release_memory(db);
}

PagesRead::~PagesRead() {
    if (m_db) sqlite3_file_control(m_db, "main", kNotePagesRead, nullptr);
}

void PagesRead::note(qint64 offset, int amount) {
    for (qint64 page = offset / m_pageSize + 1;
         page <= (offset + amount - 1) / m_pageSize + 1 && size_t(page) < m_read.size(); ++page)
        m_read[size_t(page)] = true;
}

void setZeroPageCheckForBench(bool on) {
    g_checking.store(on, std::memory_order_relaxed);
}

} // namespace db::detail
