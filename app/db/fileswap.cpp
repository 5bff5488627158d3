#include "app/db/fileswap.h"

#include "app/core/apperror.h"
#include "app/core/failurekinds.h"
#include "app/core/safefile.h"
#include "app/db/dberror.h"
#include "app/db/engine.h"
#include "app/db/longjob.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>
#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <filesystem>
#include <map>
#include <mutex>
#include <sys/stat.h>
#include <system_error>
#include <thread>
#include <unistd.h>

namespace db {
namespace {

AppError fileError(const QString& detail) {
    return AppError(75, QStringLiteral("Path/File access error: ") + detail);
}

} // namespace

void removeWithJournal(const QString& path) {
    QFile::remove(path);
    QFile::remove(path + QStringLiteral("-journal"));
}

namespace {

// The fixed name and the fresh names handed out beside target: "<name>.XXXXXX<suffix>".
QStringList namesBeside(const QString& target, const QString& suffix, bool journals) {
    const QFileInfo info(target);
    const QDir folder = info.absoluteDir();
    QStringList patterns{info.fileName() + suffix, info.fileName() + QStringLiteral(".??????") + suffix};
    if (journals)
        patterns << info.fileName() + suffix + QStringLiteral("-journal")
                 << info.fileName() + QStringLiteral(".??????") + suffix + QStringLiteral("-journal");
    QStringList paths;
    const QStringList names = folder.entryList(patterns, QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    for (const QString& name : names)
        paths << folder.filePath(name);
    return paths;
}

} // namespace

QStringList filesBeside(const QString& target, const QString& suffix) {
    return namesBeside(target, suffix, false);
}

namespace {

// The jobs' claims on data files, in this process. A lock of the process (fcntl) is let go when any
// descriptor of its file closes, so each lock file is opened once and shared by every claim on it.
struct Claimed {
    int fd = -1;
    int count = 0;
};

std::mutex& claimsMutex() {
    static std::mutex m;
    return m;
}

std::map<QString, Claimed>& claims() {
    static std::map<QString, Claimed> held;
    return held;
}

QString jobsLockOf(const QString& dataFile) {
    return QFileInfo(dataFile).absoluteFilePath() + QStringLiteral(".jobs");
}

// Takes (or changes to) a lock of type over the whole file without waiting; false when another
// process holds one in the way. The process's own locks are never in the way.
bool setLock(int fd, short type) {
    struct flock fl {};
    fl.l_type = type;
    fl.l_whence = SEEK_SET;
    while (::fcntl(fd, F_SETLK, &fl) != 0)
        if (errno != EINTR) return false;
    return true;
}

// True when another process holds a lock on the file.
bool otherLocks(int fd) {
    struct flock fl {};
    fl.l_type = F_WRLCK;
    fl.l_whence = SEEK_SET;
    if (::fcntl(fd, F_GETLK, &fl) != 0) return false;
    return fl.l_type != F_UNLCK;
}

int openLockFile(const QString& path) {
    return ::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
}

// The lock file's name still leads to the file open at fd: a copy that ended its last job or
// cleared leftovers may have removed it between the open and the lock.
bool stillNamed(int fd, const QString& path) {
    return fileIdOf(fd) == fileIdOf(path);
}

// True when another copy of the program holds a claim on a data file this process has claimed.
bool otherCopyWorksBesideOurJobs() {
    const std::lock_guard<std::mutex> lock(claimsMutex());
    for (const auto& [path, claimed] : claims())
        if (otherLocks(claimed.fd)) return true;
    return false;
}

} // namespace

JobClaim::JobClaim(const QString& dataFile) {
    const QString path = jobsLockOf(dataFile);
    const std::lock_guard<std::mutex> lock(claimsMutex());
    if (Claimed& held = claims()[path]; held.count > 0) {
        ++held.count;
        m_lockPath = path;
        return;
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kJobClaimWaitMs);
    for (;;) {
        const int fd = openLockFile(path);
        if (fd < 0) break;
        if (setLock(fd, F_RDLCK) && stillNamed(fd, path)) {
            claims()[path] = Claimed{fd, 1};
            m_lockPath = path;
            return;
        }
        // No lock of this process is on the file: closing lets none go.
        ::close(fd);
        if (std::chrono::steady_clock::now() >= deadline) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    claims().erase(path);
}

JobClaim::~JobClaim() {
    if (m_lockPath.isEmpty()) return;
    const std::lock_guard<std::mutex> lock(claimsMutex());
    const auto it = claims().find(m_lockPath);
    if (it == claims().end() || --it->second.count > 0) return;
    const int fd = it->second.fd;
    // The last job of every copy removes the file; a copy still working keeps it.
    if (setLock(fd, F_WRLCK) && stillNamed(fd, m_lockPath)) QFile::remove(m_lockPath);
    ::close(fd);
    claims().erase(it);
}

bool whileNoOtherCopyWorks(const QString& dataFile, const std::function<void()>& clear) {
    const QString path = jobsLockOf(dataFile);
    const std::lock_guard<std::mutex> lock(claimsMutex());
    if (const auto it = claims().find(path); it != claims().end()) {
        // This copy has a job there itself: its own lock turns exclusive for the clearing.
        if (!setLock(it->second.fd, F_WRLCK)) return false;
        clear();
        setLock(it->second.fd, F_RDLCK);
        return true;
    }
    for (int attempt = 0; attempt < 8; ++attempt) {
        const int fd = openLockFile(path);
        if (fd < 0) {
            // No lock file can be made there, so no job of another copy could make its copies.
            if (QFileInfo::exists(path)) return false;
            clear();
            return true;
        }
        if (!setLock(fd, F_WRLCK)) {
            ::close(fd);
            return false;
        }
        if (!stillNamed(fd, path)) {
            ::close(fd);
            continue;
        }
        clear();
        QFile::remove(path);
        ::close(fd);
        return true;
    }
    return false;
}

int removeScratchLeftovers(const QString& target, const QString& suffix) {
    int removed = 0;
    whileNoOtherCopyWorks(target, [&] {
        for (const QString& path : namesBeside(target, suffix, true))
            if (QFile::remove(path)) ++removed;
    });
    return removed;
}

QString freshNameBeside(const QString& target, const QString& suffix) {
    const QString fixed = target + suffix;
    if (!QFileInfo::exists(fixed) && !QFileInfo::exists(fixed + QStringLiteral("-journal"))) return fixed;
    // Only the name is taken (the empty placeholder goes with the temporary file); the copy is
    // made with an exclusive create, so a name someone took meanwhile fails it, never overwrites.
    QTemporaryFile reserve(target + QStringLiteral(".XXXXXX") + suffix);
    if (!reserve.open()) throw fileError(QStringLiteral("no free name can be had beside ") + target);
    return reserve.fileName();
}

QString scratchNameBeside(const QString& target, const QString& suffix) {
    const QString fixed = target + suffix;
    if (!otherCopyWorksBesideOurJobs()) removeWithJournal(fixed);
    if (!QFileInfo::exists(fixed) && !QFileInfo::exists(fixed + QStringLiteral("-journal"))) return fixed;

    QTemporaryFile reserve(target + QStringLiteral(".XXXXXX") + suffix);
    if (!reserve.open()) throw fileError(QStringLiteral("no scratch file can be made beside ") + target);
    const QString name = reserve.fileName();
    reserve.close();
    reserve.remove();
    return name;
}

FileId fileIdOf(const QString& path) {
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0) return {};
    return FileId{quint64(st.st_dev), quint64(st.st_ino), true};
}

FileId fileIdOf(int fd) {
    struct stat st {};
    if (::fstat(fd, &st) != 0) return {};
    return FileId{quint64(st.st_dev), quint64(st.st_ino), true};
}

// Judged before and after the engine's own judgement, so that a name that changed in between is
// seen.
FileId openFileOf(Connection& conn, const QString& path) {
    const FileId before = fileIdOf(path);
    if (!before.valid || detail::mainFileMoved(conn.handle())) return {};
    const FileId after = fileIdOf(path);
    return after == before ? after : FileId{};
}

namespace {

std::function<void()>& waitHook() {
    static std::function<void()> hook;
    return hook;
}

[[noreturn]] void throwReplaced() {
    throw DbError(SQLITE_READONLY, modCommon::kDataFileReplacedSysText);
}

using Clock = std::chrono::steady_clock;

// The lock's wait: one deadline over every try, instead of the engine's wait per statement, and
// none longer once the job waiting is asked to stop.
struct LockWait {
    Clock::time_point deadline;
    JobControl* control = nullptr;
    bool stopped() const { return control && control->stopWanted(); }
    bool step() const {
        if (Clock::now() >= deadline || stopped()) return false;
        if (control) control->beat();
        if (waitHook()) waitHook()();
        const auto left = deadline - Clock::now();
        std::this_thread::sleep_for(std::min<Clock::duration>(left, std::chrono::milliseconds(5)));
        return true;
    }
};

} // namespace

void WriteLock::setWaitHook(std::function<void()> hook) {
    waitHook() = std::move(hook);
}

WriteLock::WriteLock(const QString& path, const QString& password, int waitMs, JobControl* control) : m_path(path) {
    const LockWait wait{Clock::now() + std::chrono::milliseconds(waitMs), control};
    // Each try costs the key's derivation; a name replaced more often than that within the wait
    // is refused as a file another program keeps busy.
    constexpr int kTries = 8;
    for (int attempt = 1;; ++attempt) {
        try {
            // The wait from the open's first read on: the key's probe waits for a writer too.
            m_conn.open(path, password, [&wait](int) { return wait.step(); });
            m_conn.beginTransaction();
        } catch (const DbError&) {
            m_conn.close();
            if (wait.stopped()) throw JobCancelled();
            throw;
        }
        m_file = openFileOf(m_conn, path);
        if (m_file.valid) {
            // What waits later (nothing should) waits no longer than the program's connection.
            m_conn.setBusyTimeout(waitMs);
            return;
        }
        // Closing ends the transaction, and with it the lock on a file nobody will use.
        m_conn.close();
        if (attempt >= kTries || Clock::now() >= wait.deadline)
            throw DbError(SQLITE_BUSY, QStringLiteral("database is locked: the data file was replaced while waiting"));
    }
}

WriteLock::~WriteLock() {
    // Closing ends the transaction, which wrote nothing.
    m_conn.close();
}

void WriteLock::requireNamed() const {
    if (fileIdOf(m_path) != m_file || detail::mainFileMoved(m_conn.handle())) throwReplaced();
}

void WriteLock::requireSameFile(Connection& conn) const {
    requireNamed();
    if (openFileOf(conn, m_path) != m_file) throwReplaced();
    requireNamed();
}

void replaceFile(const QString& from, const QString& to) {
    std::error_code ec;
    std::filesystem::rename(std::filesystem::path(QFile::encodeName(from).toStdString()),
                            std::filesystem::path(QFile::encodeName(to).toStdString()), ec);
    if (ec) throw fileError(to + QStringLiteral(" (") + QString::fromStdString(ec.message()) + QLatin1Char(')'));
    flushFolderOf(to);
}

} // namespace db
