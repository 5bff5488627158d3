#include "app/db/filediagnosis.h"

#include "app/db/connection.h"
#include "app/db/engine.h"
#include "app/db/pagecheck.h"
#include "app/db/sharedread.h"

#include <QFile>
#include <QFileInfo>
#include <cstring>

namespace db {

namespace {

// The engine's answer to a statement; rows are read and dropped.
int run(sqlite3* db, const char* sql, QByteArray* firstText = nullptr) {
    sqlite3_stmt* stmt = nullptr;
    int rc = sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr);
    if (rc != SQLITE_OK) return rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW)
        if (firstText && firstText->isNull())
            *firstText = QByteArray(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)));
    sqlite3_finalize(stmt);
    return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

struct Closer {
    sqlite3* db = nullptr;
    ~Closer() { sqlite3_close_v2(db); }
};

} // namespace

FileVerdict diagnoseDataFile(const QString& path, const QString& password) {
    const QFileInfo info(path);
    if (!info.isFile()) return FileVerdict::Missing;
    QByteArray head;
    {
        // Through the engine's layer: the file may be one a connection of this process has open.
        SharedRead file(path);
        if (!file.isOpen()) return FileVerdict::KeyOrKind;
        head = file.read(0, 32);
    }
    // A keyed file starts with its random salt; these are the headers of files without a key.
    if (head.startsWith(QByteArray("SQLite format 3\0", 16))) return FileVerdict::PlainDatabase;
    const QByteArray jet = head.mid(4, 15);
    if (jet == "Standard Jet DB" || jet == "Standard ACE DB") return FileVerdict::OlderDataFile;
    // Nothing left of it: a copy cut short before its first page was written.
    if (info.size() == 0) return FileVerdict::Damaged;

    Closer c;
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &c.db, SQLITE_OPEN_READONLY, detail::checkedFileLayer()) !=
        SQLITE_OK)
        return FileVerdict::KeyOrKind;
    if (!password.isEmpty()) {
        QByteArray key = password.toUtf8();
        const int rc = sqlite3_key(c.db, key.constData(), int(key.size()));
        std::memset(key.data(), 0, size_t(key.size()));
        if (rc != SQLITE_OK) return FileVerdict::KeyOrKind;
        const QByteArray pageSize = "PRAGMA cipher_page_size=" + QByteArray::number(kCipherPageSize);
        if (run(c.db, pageSize.constData()) != SQLITE_OK) return FileVerdict::KeyOrKind;
    }
    // This reads the first page alone: it fails as "not a database" when that page does not
    // decrypt and verify with the key. Past it, the key is the file's own, so whatever fails
    // further on is damage.
    const int first = run(c.db, "PRAGMA user_version");
    if (first == SQLITE_NOTADB) return FileVerdict::KeyOrKind;
    if (first != SQLITE_OK) return FileVerdict::Damaged;
    if (!password.isEmpty() && info.size() % kCipherPageSize != 0) return FileVerdict::Damaged;
    QByteArray verdict;
    if (run(c.db, "PRAGMA integrity_check", &verdict) != SQLITE_OK || verdict != "ok") return FileVerdict::Damaged;
    return FileVerdict::Sound;
}

} // namespace db
