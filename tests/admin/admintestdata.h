// Data files for the user, backup, restore and administration tests: one data file is built from
// the real schema once per test program, and each test works on its own copy of it.
#pragma once

#include "app/db/connection.h"
#include "app/db/datafilekeys.h"
#include "app/db/passwordhash.h"
#include "tests/testsupport.h"

#include <QCryptographicHash>
#include <QFile>
#include <QMap>
#include <QStringList>
#include <QTemporaryDir>
#include <stdexcept>

namespace admintest {

// The users the base file holds besides the shipped ones, with their passwords. The shipped
// "Quorvel" gets a known password too; the administrator's is buildTestDataFile's.
struct KnownUser {
    const char* id;
    const char* password;
    const char* owner;
};
inline const KnownUser kUsers[] = {
    {"QORBEX", "admin-test-pw", "S"},
    {"Quorvel", "539", "S"},
    {"sysB", "sys-b-pw", "S"},
    {"u1", "u1-pw", "U"},
    {"u2", "u2-pw", "U"},
    {"O'Brien", "ob-pw", "U"},
};

// The base file, built on first use; lives until the program ends.
inline const QString& baseFile() {
    static QTemporaryDir dir;
    static QString path;
    if (path.isEmpty()) {
        const QString file = dir.filePath(QStringLiteral("base.zid"));
        buildTestDataFile(file);
        db::Connection conn;
        conn.open(file, db::currentFormatPassword());
        conn.execute(QStringLiteral("UPDATE tUser SET user_pwd=? WHERE user_id=?"),
                     {db::hashPassword(QStringLiteral("539")), QStringLiteral("Quorvel")});
        for (const KnownUser& u : kUsers) {
            if (QString::fromUtf8(u.id) == QLatin1String("QORBEX") ||
                QString::fromUtf8(u.id) == QLatin1String("Quorvel"))
                continue;
            conn.execute(
                QStringLiteral("INSERT INTO tUser (user_id,user_pwd,is_show,login_time,owner) VALUES (?,?,?,?,?)"),
                {QString::fromUtf8(u.id), db::hashPassword(QString::fromUtf8(u.password)), 1,
                 QStringLiteral("2026-01-02 03:04:05"), QString::fromUtf8(u.owner)});
        }
        conn.close();
        path = file;
    }
    return path;
}

// A fresh copy of the base file at path.
inline void copyBase(const QString& path) {
    QFile::remove(path);
    if (!QFile::copy(baseFile(), path)) throw std::runtime_error("cannot copy the base data file");
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
}

inline QByteArray fileHash(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return QByteArray();
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

// Every table's rows as sorted text lines, so two files compare row for row; tUser without its
// password column, which no test reads.
inline QMap<QString, QStringList> dumpTables(db::Connection& conn) {
    QMap<QString, QStringList> dump;
    const db::Recordset tables = conn.query(
        QStringLiteral("SELECT name FROM sqlite_master WHERE type='table' AND name NOT LIKE 'sqlite_%' ORDER BY name"));
    for (int t = 0; t < tables.rowCount(); ++t) {
        const QString table = tables.text(t, 0);
        const QString sql = table == QLatin1String("tUser")
                                ? QStringLiteral("SELECT user_id,is_show,login_time,owner FROM tUser")
                                : QStringLiteral("SELECT * FROM ") + table;
        const db::Recordset rs = conn.query(sql);
        QStringList rows;
        for (int r = 0; r < rs.rowCount(); ++r) {
            QStringList cells;
            for (int c = 0; c < rs.columnCount(); ++c) {
                if (rs.isNull(r, c))
                    cells << QStringLiteral("<null>");
                else if (rs.cellType(r, c) == db::CellType::Blob)
                    cells << QString::fromLatin1(rs.value(r, c).toByteArray().toHex());
                else
                    cells << rs.text(r, c);
            }
            rows << cells.join(QLatin1Char('|'));
        }
        rows.sort();
        dump.insert(table, rows);
    }
    return dump;
}

} // namespace admintest
