// The file layer every connection of the program reads its files through: the engine's own
// layer for the system's files with one check added. The cipher takes a page that is all zeros
// for an empty page without checking it and hands it up as zeros, so a picture whose last page was
// zeroed on the disk reads with zeros at its end, and a save that rewrites the row stores them in
// fresh pages, where no check can find them again. Here a page of a data file that reads as all
// zeros is refused as damage (the engine's SQLITE_CORRUPT, "database disk image is malformed"),
// so that every statement reading it fails: a list, a picture, a save, a backup, a compaction,
// an import. Nothing else is touched: reads past the file's end (the engine's own empty pages),
// the header's short reads, journals and temporary files, and files without a key (a database
// without a key may hold a page of zeros). The same layer tells a check which pages it read
// (PagesRead): a page of zeros the check never read is a free one. Internal to app/db.
#pragma once

#include <QString>
#include <QtGlobal>
#include <vector>

struct sqlite3;
struct sqlite3_file;

namespace db::detail {

// The layer's name for sqlite3_open_v2; the layer is registered on the first call, as the
// engine's default, so that a file the engine opens by itself (an attached copy) goes through it
// as well.
const char* checkedFileLayer();

// The page (from 1) of db's main file that last read as zeros and was refused, taken once: 0 when
// none was refused since the last call.
qint64 takeRefusedZeroPage(sqlite3* db);

// What a refused page adds to the engine's "database disk image is malformed" (DbError 11), and
// whether a failure's description holds it.
QString zeroPageRefusalText(qint64 page);
bool isZeroPageRefusal(const QString& description);

// Which file a data file is: its device and inode as its connection opened it (a file renamed
// over it later is another file). Zero for a file in memory or of another layer.
struct FileId {
    quint64 device = 0;
    quint64 inode = 0;
    bool known() const { return inode != 0; }
    bool operator==(const FileId& o) const { return device == o.device && inode == o.inode; }
    bool operator!=(const FileId& o) const { return !(*this == o); }
};
FileId fileIdOf(sqlite3* db);
// The lock db holds on its main file, SQLITE_LOCK_NONE to SQLITE_LOCK_EXCLUSIVE: RESERVED or more
// while it writes, PENDING or more while it keeps new reads out (a commit, a write that no longer
// fits the cache). For db's own thread, or while db is idle.
int lockHeldOn(sqlite3* db);
// The engine's own open file of db's main file, under this layer: reads through it see the bytes on
// the disk, zeros too. Null for a file in memory or of another layer. For db's own thread.
sqlite3_file* systemFileOf(sqlite3* db);

// The pages (from 1) of db's main file read from the disk while it lives, as this layer reads them:
// a check learns which pages it read. Pages in db's cache would not be read again, so they are let
// go first: what the check needs comes from the file, and is noted. For db's own thread. Not
// watching when db's main file is not of this layer or has no pages: nothing tells then which
// pages were read.
class PagesRead {
public:
    PagesRead(sqlite3* db, int pageSize, qint64 pageCount);
    ~PagesRead();
    PagesRead(const PagesRead&) = delete;
    PagesRead& operator=(const PagesRead&) = delete;

    bool watching() const { return m_db != nullptr; }
    bool wasRead(qint64 page) const { return page > 0 && size_t(page) < m_read.size() && m_read[size_t(page)]; }
    // The layer's note of a read of amount bytes at offset.
    void note(qint64 offset, int amount);

private:
    sqlite3* m_db = nullptr;
    int m_pageSize;
    std::vector<bool> m_read;
};

// For the benchmarks alone, which measure what the check costs: false reads every page unchecked,
// as the engine's own layer does. The program never calls it.
void setZeroPageCheckForBench(bool on);

} // namespace db::detail
