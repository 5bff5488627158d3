#include "app/db/zeropages.h"

#include <QFile>
#include <algorithm>
#include <cstring>
#include <fcntl.h>
#include <limits>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace db {

namespace {

// The engine's lock byte: the page holding it is never written.
constexpr qint64 kPendingByte = 0x40000000;
// Reports beyond this many say nothing more about the file.
constexpr int kMostReported = 100;

} // namespace

QList<qint64> zeroPageNumbers(const QString& path, int pageSize, qint64 pageCount, int most) {
    QList<qint64> problems;
    QFile file(path);
    if (pageSize <= 0 || pageCount == 0 || path.isEmpty()) return problems;
    // Opened without waiting, and read only when it is a regular file: a pipe put at the path
    // would hold the open, or the reads, for good.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return problems;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) ||
        !file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return problems;
    }
    static const QByteArray plainHeader("SQLite format 3", 16); // with its closing zero
    if (file.peek(plainHeader.size()) == plainHeader) return problems;
    // Read in order from the first byte to the last: the system may read further ahead.
    if (file.handle() >= 0) (void)posix_fadvise(file.handle(), 0, 0, POSIX_FADV_SEQUENTIAL);
    // Many pages per read: a large file is read at the speed of the disk.
    const qint64 pagesPerRead = std::max<qint64>(1, (qint64(4) << 20) / pageSize);
    std::vector<char> buffer(size_t(pagesPerRead * pageSize));
    const qint64 lockPage = kPendingByte / pageSize + 1;
    const qint64 lastPage = pageCount < 0 ? std::numeric_limits<qint64>::max() : pageCount;
    qint64 page = 0; // pages read so far
    while (page < lastPage) {
        const qint64 wanted = std::min<qint64>(pagesPerRead, lastPage - page) * pageSize;
        const qint64 got = file.read(buffer.data(), wanted);
        if (got <= 0) break;
        for (qint64 at = 0; at + pageSize <= got; at += pageSize) {
            ++page;
            const char* begin = buffer.data() + at;
            if (page == lockPage || std::any_of(begin, begin + pageSize, [](char c) { return c != 0; })) continue;
            problems << page;
            if (problems.size() >= most) return problems;
        }
        if (got % pageSize != 0) break; // a short last page: the engine's check says what it is
    }
    return problems;
}

QList<qint64> zeroPageNumbers(sqlite3_file* file, int pageSize, qint64 pageCount, int most) {
    QList<qint64> problems;
    if (!file || !file->pMethods || pageSize <= 0 || pageCount <= 0) return problems;
    static const char plainHeader[16] = "SQLite format 3"; // with its closing zero
    char head[sizeof plainHeader] = {};
    if (file->pMethods->xRead(file, head, int(sizeof head), 0) != SQLITE_OK ||
        std::memcmp(head, plainHeader, sizeof head) == 0)
        return problems;
    // Many pages per read: a large file is read at the speed of the disk.
    const qint64 pagesPerRead = std::max<qint64>(1, (qint64(4) << 20) / pageSize);
    std::vector<char> buffer(size_t(pagesPerRead * pageSize));
    const qint64 lockPage = kPendingByte / pageSize + 1;
    qint64 page = 0; // pages read so far
    while (page < pageCount) {
        const qint64 count = std::min<qint64>(pagesPerRead, pageCount - page);
        const int rc = file->pMethods->xRead(file, buffer.data(), int(count * pageSize), page * pageSize);
        // Past the file's end the engine's layer fills the rest with zeros: those are no pages.
        if (rc != SQLITE_OK) break;
        for (qint64 at = 0; at < count; ++at) {
            ++page;
            const char* begin = buffer.data() + at * pageSize;
            if (page == lockPage || std::any_of(begin, begin + pageSize, [](char c) { return c != 0; })) continue;
            problems << page;
            if (problems.size() >= most) return problems;
        }
    }
    return problems;
}

QString zeroPageText(qint64 page) {
    return QStringLiteral("第 %1 页的内容全为零").arg(page);
}

QStringList zeroPages(const QString& path, int pageSize, qint64 pageCount) {
    QStringList problems;
    for (const qint64 page : zeroPageNumbers(path, pageSize, pageCount, kMostReported))
        problems << zeroPageText(page);
    return problems;
}

} // namespace db
