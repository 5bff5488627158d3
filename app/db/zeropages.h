// Pages of zeros in a keyed data file. The cipher takes a page that is all zeros for an empty
// page without checking it, so the engine's own checks pass it (the last overflow page of a
// picture, zeroed, reads as zeros and the check answers ok), while every page the cipher writes,
// free ones included, is encrypted and never all zeros. Reading the raw file finds them.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

struct sqlite3_file;

namespace db {

// One line per page of zeros among the first pageCount pages of the file at path ("第 5 页的内容全为零"),
// read in pages of pageSize; empty when there is none, when the file is a database without a key
// (its pages may be zeros) or when it cannot be read (the engine's own check says why). pageCount
// is the file's own size in pages as the engine counts it (PRAGMA page_count): what lies past it
// is no page of the database (a file system can leave zeroed blocks there after a power cut) and
// is not read; a negative pageCount judges the whole file. The page the engine never writes (the
// one holding the lock byte at 1 GiB) is passed over. Reads the file only, in order and in large
// blocks, so that the pages it read are in the system's file cache afterwards.
QStringList zeroPages(const QString& path, int pageSize, qint64 pageCount);
// The numbers of those pages, up to most of them, in order.
QList<qint64> zeroPageNumbers(const QString& path, int pageSize, qint64 pageCount, int most);
// The same, read through the engine's own open file of a connection (pageCount as above, not
// negative). Opening the file anew would not do there: the system lets go of every lock the
// process holds on a file as soon as any descriptor of it is closed, so the close of a scan's own
// descriptor would end the connections' locks unseen (a lock that keeps every other program's write
// out of a copy under way among them), and the engine would go on as if it held them.
QList<qint64> zeroPageNumbers(sqlite3_file* file, int pageSize, qint64 pageCount, int most);
// The line zeroPages gives for a page.
QString zeroPageText(qint64 page);

} // namespace db
