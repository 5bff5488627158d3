#include "app/db/privatefile.h"

#include "app/core/apperror.h"
#include "app/core/failurekinds.h"
#include "app/core/safefile.h"
#include "app/db/dberror.h"
#include "app/db/engine.h"
#include "app/db/fileswap.h"
#include "app/db/sharedread.h"

#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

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
    // Read through the engine's layer: from is the data file, locked by a connection of this
    // process, more often than not (sharedread.h).
    SharedRead in(from);
    if (!in.isOpen()) throw fileError(from, in.error());
    // Copied from the very file asked for: another put under its name meanwhile is not it.
    if (expected && (fileIdOf(from) != *expected || !in.stillNamed()))
        throw DbError(SQLITE_READONLY, modCommon::kDataFileReplacedSysText);
    SafeFile out(to, SafeFile::Existing::Refuse, mode >= 0 ? mode : int(fileModeOf(from)),
                 scratchNameBeside(to, QStringLiteral(".part")));
    if (!out.open(QIODevice::WriteOnly)) throw fileError(to, out.failure());
    const qint64 size = in.size();
    if (size < 0) throw fileError(from, EIO);
    std::vector<char> buf(size_t(1) << 20);
    for (qint64 at = 0; at < size;) {
        const qint64 n = in.read(at, buf.data(), qint64(buf.size()));
        if (n < 0) throw fileError(from, EIO);
        if (n == 0) break;
        if (out.write(buf.data(), n) != n) throw fileError(to, out.failure());
        at += n;
    }
    if (!out.commit()) throw fileError(to, out.failure());
}

} // namespace db
