#include "app/db/privatefile.h"

#include "app/core/apperror.h"
#include "app/core/failurekinds.h"
#include "app/db/fileswap.h"

#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace db {
namespace {

AppError fileError(const QString& path, int err) {
    return AppError(
        75, QStringLiteral("Path/File access error: %1 (%2)").arg(path, QString::fromLocal8Bit(std::strerror(err))));
}

// Opens a new file with exactly mode; fchmod undoes what the umask took away.
int openNew(const QString& path, unsigned mode) {
    const QByteArray name = QFile::encodeName(path);
    const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode & 0777);
    if (fd < 0) throw fileError(path, errno);
    if (::fchmod(fd, mode & 0777) != 0) {
        const int err = errno;
        ::close(fd);
        ::unlink(name.constData());
        throw fileError(path, err);
    }
    return fd;
}

// Gives the whole, flushed scratch file the name to, which no file may bear: a name taken
// meanwhile fails the move instead of being replaced. The folder is flushed too, so that the name
// outlives a power cut.
void moveIntoPlace(const QString& scratch, const QString& to) {
    const QByteArray from = QFile::encodeName(scratch);
    const QByteArray name = QFile::encodeName(to);
    if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, name.constData(), RENAME_NOREPLACE) != 0) {
        // Folders whose file system cannot refuse a replacing rename get a second name instead.
        if (errno != EINVAL && errno != ENOSYS) throw fileError(to, errno);
        if (::link(from.constData(), name.constData()) != 0) {
            // Nor a second name (a FAT or exFAT disk): said as what the folder's file system lacks.
            if (errno == EPERM || errno == EOPNOTSUPP)
                throw AppError(75,
                               QStringLiteral("Path/File access error: %1 (%2)").arg(to, modCommon::kNoLinksSysText));
            throw fileError(to, errno);
        }
        ::unlink(from.constData());
    }
    const QByteArray folder = QFile::encodeName(QFileInfo(to).absolutePath());
    const int dir = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
}

} // namespace

unsigned fileModeOf(const QString& path) {
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0) return kPrivateFileMode;
    return unsigned(st.st_mode) & 0777;
}

void createPrivateFile(const QString& path, unsigned mode) {
    ::close(openNew(path, mode));
}

void copyPrivately(const QString& from, const QString& to, int mode) {
    const QByteArray toName = QFile::encodeName(to);
    // Refused before a byte is copied, not only by the final rename.
    if (QFileInfo::exists(to) || QFileInfo(to).isSymLink()) throw fileError(to, EEXIST);
    const QByteArray fromName = QFile::encodeName(from);
    const int in = ::open(fromName.constData(), O_RDONLY | O_CLOEXEC);
    if (in < 0) throw fileError(from, errno);
    int out = -1;
    QString scratch;
    try {
        scratch = scratchNameBeside(to, QStringLiteral(".part"));
        out = openNew(scratch, mode >= 0 ? unsigned(mode) : fileModeOf(from));
        char buf[1 << 16];
        for (;;) {
            const ssize_t n = ::read(in, buf, sizeof buf);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) throw fileError(from, errno);
            if (n == 0) break;
            for (ssize_t done = 0; done < n;) {
                const ssize_t w = ::write(out, buf + done, size_t(n - done));
                if (w < 0 && errno == EINTR) continue;
                if (w < 0) throw fileError(to, errno);
                done += w;
            }
        }
        if (::fsync(out) != 0) throw fileError(to, errno);
        const int closed = ::close(out);
        out = -1;
        if (closed != 0) throw fileError(to, errno);
        moveIntoPlace(scratch, to);
        ::close(in);
    } catch (...) {
        if (out >= 0) ::close(out);
        // Only the scratch file this call made goes; a file named `to` was never touched.
        if (!scratch.isEmpty()) ::unlink(QFile::encodeName(scratch).constData());
        ::close(in);
        throw;
    }
}

} // namespace db
