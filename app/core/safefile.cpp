/*
 * Writes a file by way of a scratch file that takes the target's name only once it is whole.
 * open() creates the scratch file exclusively, with the caller's permission bits or those of the
 * file replaced. writeData() keeps the first failure and refuses every later write. commit()
 * flushes, closes and renames, and with Existing::Refuse tries a no-replace rename, then a hard
 * link, then a placeholder. cancel(), also run by the destructor until commit succeeds, closes and
 * removes the scratch file.
 */
#include "app/core/safefile.h"

#include "app/core/errortail.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Set only by simulateNoLinksForTests; while true, both renameNoReplace and linkName report
// themselves unsupported.
std::atomic<bool> gNoLinks{false};

QByteArray nameOf(const QString& path) {
    return QFile::encodeName(path);
}

// Renames only when nothing bears the new name, in one step; under the test flag it fails with
// EINVAL, as an unsupporting file system does.
int renameNoReplace(const QByteArray& from, const QByteArray& to) {
    if (gNoLinks) {
        errno = EINVAL;
        return -1;
    }
    return ::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE);
}

} // namespace

// The folder's entries outlive a power cut only once the folder itself is flushed.
void flushFolderOf(const QString& path) {
    // A folder that cannot be opened is skipped and the fsync result is unchecked, so this never
    // reports failure.
    const int dir =
        ::open(QFile::encodeName(QFileInfo(path).absolutePath()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0) return;
    ::fsync(dir);
    ::close(dir);
}

// 0 gives ""; a full disk and an exceeded quota share one text. Every other text names the path
// with native separators and says the earlier file is unchanged.
QString writeFailureText(int err, const QString& path) {
    const QString name = QDir::toNativeSeparators(path);
    const QString kept = QStringLiteral("\r\n\r\n原有的文件没有改动。");
    switch (err) {
    case 0:
        return QString();
    case ENOSPC:
    case EDQUOT:
        return modCommon::kDiskFullText + QStringLiteral("，文件没有写完：\r\n\r\n") + name + kept +
               QStringLiteral("请删除磁盘上不需要的文件，腾出空间后再试。");
    case EROFS:
    case EACCES:
    case EPERM:
        return QStringLiteral("该位置只读或没有写入权限，文件没有写入：\r\n\r\n") + name + kept +
               QStringLiteral("请换一个位置再试。");
    case EEXIST:
        return QStringLiteral("已有同名的文件，没有写入：\r\n\r\n") + name + kept;
    default:
        return QStringLiteral("无法写入文件：\r\n\r\n") + name + kept + QStringLiteral("请检查磁盘和文件夹后再试。");
    }
}

SafeFile::SafeFile(const QString& target, Existing existing, int mode, const QString& scratch)
    : m_target(target), m_scratch(scratch), m_existing(existing), m_mode(mode) {}

SafeFile::~SafeFile() {
    if (!m_committed) cancel();
}

bool SafeFile::fail(int err) {
    // Only the first failure is kept, so a later cleanup error cannot hide the cause; an err of 0
    // becomes EIO.
    if (m_failure == 0) m_failure = err ? err : EIO;
    setErrorString(QString::fromLocal8Bit(std::strerror(m_failure)));
    return false;
}

bool SafeFile::open(OpenMode mode) {
    // A second open, an open after commit, and any mode with reading or without writing are
    // refused.
    if (isOpen() || m_committed || (mode & ReadOnly) || !(mode & WriteOnly)) return false;
    // exists() follows links, so a dangling link is checked apart and also counts as a taken name.
    if (m_existing == Existing::Refuse && (QFileInfo::exists(m_target) || QFileInfo(m_target).isSymLink()))
        return fail(EEXIST);
    unsigned bits = 0666;
    // With mode -1 and a target that stat finds, its bits are copied (0640 stays 0640); otherwise
    // 0666 goes through the umask.
    bool exact = m_mode >= 0;
    if (exact) {
        bits = unsigned(m_mode) & 0777;
    } else if (struct stat st{}; ::stat(nameOf(m_target).constData(), &st) == 0) {
        // The user's choice for the earlier file stays with the new one.
        bits = unsigned(st.st_mode) & 0777;
        exact = true;
    }
    const auto create = [&](const QString& name) {
        m_fd = ::open(nameOf(name).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, bits);
        return m_fd >= 0;
    };
    bool made = false;
    if (!m_scratch.isEmpty()) {
        made = create(m_scratch);
    } else {
        made = create(m_target + QStringLiteral(".part"));
        if (made) m_scratch = m_target + QStringLiteral(".part");
        // Only a taken name leads to a retry, up to 100 random six-character names; any other
        // error stops at once.
        for (int tries = 0; !made && errno == EEXIST && tries < 100; ++tries) {
            QString fresh = m_target + QLatin1Char('.');
            for (int i = 0; i < 6; ++i)
                fresh += QLatin1Char("abcdefghijklmnopqrstuvwxyz0123456789"[QRandomGenerator::global()->bounded(36)]);
            fresh += QStringLiteral(".part");
            made = create(fresh);
            if (made) m_scratch = fresh;
        }
    }
    if (!made) {
        const int err = errno;
        // The name asked for belongs to someone else: cancel() must not remove it.
        m_scratch.clear();
        return fail(err);
    }
    // fchmod undoes what the umask took away from a mode asked for exactly.
    if (exact && ::fchmod(m_fd, bits) != 0) {
        const int err = errno;
        cancel();
        return fail(err);
    }
    return QIODevice::open(WriteOnly | Unbuffered);
}

qint64 SafeFile::readData(char*, qint64) {
    return -1;
}

qint64 SafeFile::writeData(const char* data, qint64 size) {
    if (m_fd < 0 || m_failure) return -1;
    // Short writes continue from where they stopped and EINTR retries; after the first failure
    // every later write returns -1 at once.
    for (qint64 done = 0; done < size;) {
        const ssize_t w = ::write(m_fd, data + done, size_t(size - done));
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) {
            // A write of 0 bytes that is not an error is counted as a full disk.
            fail(w < 0 ? errno : ENOSPC);
            return -1;
        }
        done += w;
    }
    return size;
}

bool SafeFile::placeNoReplace() {
    const QByteArray from = nameOf(m_scratch);
    const QByteArray to = nameOf(m_target);
    if (renameNoReplace(from, to) == 0) return true;
    // Folders whose file system cannot refuse a replacing rename get a second name instead.
    if (errno != EINVAL && errno != ENOSYS) return fail(errno);
    // link fails with EEXIST when the target exists; on success the scratch name is dropped,
    // leaving only the target's.
    if (linkName(m_scratch, m_target)) {
        ::unlink(from.constData());
        return true;
    }
    if (errno == EEXIST) return fail(errno);
    // Nor links: the name is taken first by an exclusive create, which fails when any file bears
    // it, and the whole file is then renamed over the empty one that is ours.
    const int placeholder = ::open(to.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (placeholder < 0) return fail(errno);
    ::close(placeholder);
    // This rename replaces only the empty placeholder just made; on failure the placeholder is
    // removed to free the name.
    if (::rename(from.constData(), to.constData()) != 0) {
        const int err = errno;
        ::unlink(to.constData());
        return fail(err);
    }
    return true;
}

bool SafeFile::commit() {
    if (m_committed || m_fd < 0) return fail(EBADF);
    if (m_failure) {
        cancel();
        return false;
    }
    // write() only hands bytes to the system; a full disk may show only when they go out.
    if (::fsync(m_fd) != 0) {
        const int err = errno;
        cancel();
        return fail(err);
    }
    // close() can report a delayed write error too, so its result counts like fsync's.
    const int closed = ::close(m_fd);
    m_fd = -1;
    if (closed != 0) {
        const int err = errno;
        cancel();
        return fail(err);
    }
    QIODevice::close();
    if (m_existing == Existing::Refuse) {
        if (!placeNoReplace()) {
            cancel();
            return false;
        }
    } else if (::rename(nameOf(m_scratch).constData(), nameOf(m_target).constData()) != 0) {
        const int err = errno;
        cancel();
        return fail(err);
    }
    // Marked committed before the folder flush, so cancel() and the destructor remove nothing; the
    // flush cannot make commit fail.
    m_committed = true;
    flushFolderOf(m_target);
    return true;
}

// Can run again: the descriptor is already -1 and the device closed. After a failed open m_scratch
// is empty, so nothing is removed.
void SafeFile::cancel() {
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
    if (isOpen()) QIODevice::close();
    // Only the scratch file this object made goes; the target was never touched.
    if (!m_scratch.isEmpty() && !m_committed) ::unlink(nameOf(m_scratch).constData());
}

QString SafeFile::failureText() const {
    return writeFailureText(m_failure, m_target);
}

bool SafeFile::writeWhole(const QString& target, const QByteArray& bytes, QString* failure, Existing existing,
                          int mode) {
    SafeFile file(target, existing, mode);
    // Each step runs only if the one before succeeded; write() gives -1 once writeData has failed,
    // which the size comparison catches.
    const bool ok = file.open(WriteOnly) && file.write(bytes) == bytes.size() && file.commit();
    if (!ok && failure) *failure = file.failureText();
    return ok;
}

bool SafeFile::linkName(const QString& from, const QString& to) {
    // Simulated with EPERM, which placeNoReplace does not take for a taken name, so it goes on to
    // the placeholder.
    if (gNoLinks) {
        errno = EPERM;
        return false;
    }
    return ::link(nameOf(from).constData(), nameOf(to).constData()) == 0;
}

void SafeFile::simulateNoLinksForTests(bool on) {
    gNoLinks = on;
}
