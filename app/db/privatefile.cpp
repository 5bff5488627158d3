#include "app/db/privatefile.h"

#include "app/core/apperror.h"
#include "app/core/failurekinds.h"
#include "app/core/safefile.h"
#include "app/db/dberror.h"
#include "app/db/engine.h"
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
        75, QStringLiteral("Path/File access error: %1 (%2)").arg(path, QString::fromLocal8Bit(std::strerror(err))),
        AppError::Voice::System, path);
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

} // namespace

unsigned fileModeOf(const QString& path) {
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0) return kPrivateFileMode;
    return unsigned(st.st_mode) & 0777;
}

void createPrivateFile(const QString& path, unsigned mode) {
    // Not through SafeFile: an empty file of its own mode, for the engine to fill and flush.
    ::close(openNew(path, mode));
}

void copyPrivately(const QString& from, const QString& to, int mode, const FileId* expected) {
    // Refused before a byte is copied, not only when the copy takes its name.
    if (QFileInfo::exists(to) || QFileInfo(to).isSymLink()) throw fileError(to, EEXIST);
    const QByteArray fromName = QFile::encodeName(from);
    const int in = ::open(fromName.constData(), O_RDONLY | O_CLOEXEC);
    if (in < 0) throw fileError(from, errno);
    try {
        // Copied from the very file asked for: another put under its name meanwhile is not it.
        if (expected && fileIdOf(in) != *expected) throw DbError(SQLITE_READONLY, modCommon::kDataFileReplacedSysText);
        SafeFile out(to, SafeFile::Existing::Refuse, mode >= 0 ? mode : int(fileModeOf(from)),
                     scratchNameBeside(to, QStringLiteral(".part")));
        if (!out.open(QIODevice::WriteOnly)) throw fileError(to, out.failure());
        char buf[1 << 16];
        for (;;) {
            const ssize_t n = ::read(in, buf, sizeof buf);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) throw fileError(from, errno);
            if (n == 0) break;
            if (out.write(buf, n) != n) throw fileError(to, out.failure());
        }
        if (!out.commit()) throw fileError(to, out.failure());
        ::close(in);
    } catch (...) {
        // Only the scratch file the copy made goes (SafeFile); a file named `to` was never touched.
        ::close(in);
        throw;
    }
}

} // namespace db
