#include "app/db/connection.h"

#include "app/db/dberror.h"
#include "app/db/engine.h"
#include "app/db/pagecheck.h"
#include "app/db/sharedread.h"
#include "app/db/zeropages.h"

#include <QRegularExpression>

// The data file's soundness checks: the engine's own check, with the pages of zeros the cipher lets
// through (zeropages.h) looked for beside it, and judged by whether the check read them from the file
// (pagecheck.h's PagesRead).

namespace db {

namespace {

// True when the page (from 1) of the file at path is all zeros.
bool pageOfZeros(const QString& path, qint64 page) {
    // Through the engine's layer: a connection of this process has the file open and may lock it.
    SharedRead file(path);
    if (page < 1 || !file.isOpen()) return false;
    const QByteArray bytes = file.read((page - 1) * kCipherPageSize, kCipherPageSize);
    return bytes.size() == kCipherPageSize && bytes.count('\0') == kCipherPageSize;
}

// The engine's check meets a page of zeros the file layer refused as a page it could not read;
// the scan of the file names that page already, in the program's words.
bool echoesZeroPage(const QString& line, const QString& path) {
    static const QRegularExpression failed(
        QStringLiteral("(?:failed to get page (\\d+)|^Page (\\d+): unable to get the page\\. error code=11)$"),
        QRegularExpression::MultilineOption);
    const QRegularExpressionMatch m = failed.match(line);
    if (!m.hasMatch()) return false;
    const QString page = m.captured(1).isEmpty() ? m.captured(2) : m.captured(1);
    return pageOfZeros(path, page.toLongLong());
}

} // namespace

QStringList Connection::checkIntegrity() {
    QStringList problems;
    // What the cipher lets through unchecked, looked for beside the engine's own check.
    const QStringList zeros = zeroPagesInUse([&] {
        const Recordset integrity = query(QStringLiteral("PRAGMA integrity_check"));
        for (int r = 0; r < integrity.rowCount(); ++r) {
            const QString line = integrity.text(r, 0);
            if (line != QLatin1String("ok") && !echoesZeroPage(line, path())) problems << line;
        }
    });
    const Recordset fk = query(QStringLiteral("PRAGMA foreign_key_check"));
    for (int r = 0; r < fk.rowCount(); ++r)
        problems << QStringLiteral("foreign key: %1 row %2 has no parent in %3")
                        .arg(fk.text(r, 0), fk.text(r, 1), fk.text(r, 2));
    return problems << zeros;
}

QStringList Connection::quickCheck() {
    // What the cipher lets through unchecked, looked for beside the engine's own check.
    QStringList problems;
    const QStringList zeros = zeroPagesInUse([&] {
        try {
            const Recordset check = query(QStringLiteral("PRAGMA quick_check"));
            for (int r = 0; r < check.rowCount(); ++r)
                if (check.text(r, 0) != QLatin1String("ok") && !echoesZeroPage(check.text(r, 0), path()))
                    problems << check.text(r, 0);
        } catch (const DbError& e) {
            // A file another connection holds for its write past the wait is busy, not damaged;
            // a check a long job's stop ended found nothing either.
            if (e.number() == SQLITE_BUSY || e.number() == SQLITE_LOCKED || e.number() == SQLITE_INTERRUPT) throw;
            // The engine stops at the first page of zeros the file layer refused; the scan names it.
            if (!detail::isZeroPageRefusal(e.description())) problems << e.description();
        } catch (const AppError& e) {
            problems << e.description();
        }
    });
    return problems << zeros;
}

QStringList Connection::zeroPagesInUse(const std::function<void()>& check) {
    // Looked for first: the scan reads the whole file in order, so the engine's check, which
    // walks its pages in the order of its trees, finds them in the system's file cache instead of
    // seeking for each one on a cold start.
    const qint64 pages = pageCount();
    constexpr int kMostFound = 1 << 20;
    // Through the connection's own file: a descriptor of the scan's own, closed, would end every
    // lock this process holds on the file.
    sqlite3_file* file = detail::systemFileOf(m_handle->db);
    const QList<qint64> zeros = file ? zeroPageNumbers(file, kCipherPageSize, pages, kMostFound)
                                     : zeroPageNumbers(path(), kCipherPageSize, pages, kMostFound);
    if (zeros.isEmpty()) {
        check();
        return {};
    }
    // A free page holds nothing: zeros there are no damage. The check reads every page in use
    // (every tree's pages, the overflow pages of long values, the list of free pages itself) and
    // none of the free pages that list names; a zeroed page it never read holds nothing.
    detail::PagesRead read(m_handle->db, kCipherPageSize, pages);
    check();
    QStringList found;
    constexpr int kMostReported = 100;
    for (const qint64 page : zeros) {
        if (read.watching() && !read.wasRead(page)) continue;
        found << zeroPageText(page);
        if (found.size() >= kMostReported) break;
    }
    return found;
}

qint64 Connection::pageCount() {
    // The file's own size as its first page records it; a page past it is none of the database's.
    // A file whose first page cannot be read is judged whole (its check fails anyway).
    try {
        return scalar(QStringLiteral("PRAGMA page_count")).toLongLong();
    } catch (const AppError&) {
        return -1;
    }
}

} // namespace db
