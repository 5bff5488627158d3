#include "app/db/privatefile.h"

#include "app/core/apperror.h"

#include <QFile>
#include <cerrno>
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
    const QByteArray fromName = QFile::encodeName(from);
    const int in = ::open(fromName.constData(), O_RDONLY | O_CLOEXEC);
    if (in < 0) throw fileError(from, errno);
    int out = -1;
    bool created = false;
    try {
        out = openNew(to, mode >= 0 ? unsigned(mode) : fileModeOf(from));
        created = true;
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
        if (::close(out) != 0) {
            out = -1;
            throw fileError(to, errno);
        }
        ::close(in);
    } catch (...) {
        if (out >= 0) ::close(out);
        // Only a file this call made goes; an existing one of that name was never touched.
        if (created) ::unlink(QFile::encodeName(to).constData());
        ::close(in);
        throw;
    }
}

} // namespace db
