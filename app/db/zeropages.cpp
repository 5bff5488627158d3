#include "app/db/zeropages.h"

#include <QFile>
#include <algorithm>
#include <vector>

namespace db {

namespace {

// The engine's lock byte: the page holding it is never written.
constexpr qint64 kPendingByte = 0x40000000;
// Reports beyond this many say nothing more about the file.
constexpr int kMostReported = 100;

} // namespace

QStringList zeroPages(const QString& path, int pageSize) {
    QStringList problems;
    QFile file(path);
    if (pageSize <= 0 || path.isEmpty() || !file.open(QIODevice::ReadOnly)) return problems;
    static const QByteArray plainHeader("SQLite format 3", 16); // with its closing zero
    if (file.peek(plainHeader.size()) == plainHeader) return problems;
    // Many pages per read: a large file is read at the speed of the disk.
    const qint64 pagesPerRead = std::max<qint64>(1, (qint64(4) << 20) / pageSize);
    std::vector<char> buffer(size_t(pagesPerRead * pageSize));
    const qint64 lockPage = kPendingByte / pageSize + 1;
    qint64 page = 0; // pages read so far
    for (;;) {
        const qint64 got = file.read(buffer.data(), qint64(buffer.size()));
        if (got <= 0) break;
        for (qint64 at = 0; at + pageSize <= got; at += pageSize) {
            ++page;
            const char* begin = buffer.data() + at;
            if (page == lockPage || std::any_of(begin, begin + pageSize, [](char c) { return c != 0; })) continue;
            problems << QStringLiteral("第 %1 页的内容全为零").arg(page);
            if (problems.size() >= kMostReported) return problems;
        }
        if (got % pageSize != 0) break; // a short last page: the engine's check says what it is
    }
    return problems;
}

} // namespace db
