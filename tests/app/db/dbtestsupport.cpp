/*
 * Builds on-disk fixtures for the database tests: a keyed file made through db::Connection with a
 * two-table schema and one stamp row, a plain unkeyed file written straight through the SQLite C
 * API, and a reader of a file's first bytes, so tests can tell keyed files from plain ones.
 */
#include "tests/app/db/dbtestsupport.h"

#include "app/core/toolslib.h"
#include "tests/testsupport.h"

#include <sqlite3.h>

#include <QDir>
#include <QFile>
#include <stdexcept>

void createFixtureSchema(db::Connection& conn) {
    conn.executeScript(QStringLiteral(R"(
        CREATE TABLE tStampClass (class_code INTEGER PRIMARY KEY, class_name TEXT NOT NULL COLLATE NOCASE);
        CREATE TABLE tStamp (
            stamp_id INTEGER PRIMARY KEY,
            stamp_code TEXT COLLATE NOCASE,
            stamp_name TEXT COLLATE NOCASE,
            stamp_class_code INTEGER REFERENCES tStampClass(class_code),
            face_value REAL,
            count_new INTEGER DEFAULT 0,
            memo TEXT,
            picture BLOB);
        INSERT INTO tStampClass VALUES (1, 'Classic'), (2, 'Modern');
    )"));
}

// Creates, fills and closes the file in that order, so the caller can reopen it with the same key
// afterwards.
void makeFixtureFile(const QString& path, const QString& key) {
    db::Connection conn;
    conn.create(path, key);
    createFixtureSchema(conn);
    conn.execute(QStringLiteral("INSERT INTO tStamp (stamp_id, stamp_code, stamp_name, stamp_class_code) "
                                "VALUES (1, 'J1', 'First', 1)"));
    conn.close();
}

QByteArray fileHead(const QString& path, int size) {
    QFile f(path);
    // A missing or unreadable file gives an empty array rather than an error, so a startsWith
    // check on it just fails.
    if (!f.open(QIODevice::ReadOnly)) return QByteArray();
    return f.read(size);
}

void makePlainSqliteFile(const QString& path) {
    sqlite3* raw = nullptr;
    const QByteArray name = QFile::encodeName(path);
    if (sqlite3_open_v2(name.constData(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK)
        throw std::runtime_error("cannot create plain file");
    const int rc = sqlite3_exec(raw, "CREATE TABLE t(x); INSERT INTO t VALUES (1);", nullptr, nullptr, nullptr);
    // The handle is closed before rc is checked, so a failing script does not leave it open.
    sqlite3_close(raw);
    if (rc != SQLITE_OK) throw std::runtime_error("cannot fill plain file");
}
