// Shared pieces of the class tests: a data file built from the real schema on the shared
// connection, the one checker of the class-tree invariants, and small readers of the tables.
// Without widgets; the check of a shown tree is in tests/classes/classtreecheck.h.
#pragma once

#include "app/core/clsappinfo.h"
#include "app/core/toolslib.h"
#include "app/db/datafilekeys.h"
#include "app/db/modcommondb.h"
#include "classes/core/modclass.h"
#include "tests/testsupport.h"
#include "tests/tools/printers.h"

#include <QHash>
#include <QMap>
#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace classtest {

inline db::Connection& conn() {
    return modCommonDB::gConn();
}

// A fresh data file (real schema, shipped rows) open on the shared connection, an ordinary user
// logged in, the seven class arrays loaded. Everything is put back afterwards.
class ClassData : public ::testing::Test {
protected:
    void SetUp() override {
        loadToolsForTests();
        m_savedUser = gAppInfo().UserId;
        gAppInfo().UserId = QStringLiteral("Quorvel");
        const QString path = m_dir.filePath(QStringLiteral("data.zid"));
        buildTestDataFile(path);
        conn().open(path, db::currentFormatPassword());
        modClass::loadClassArrays(modCommonDB::gConn());
    }
    void TearDown() override {
        if (conn().isOpen()) conn().close();
        gAppInfo().UserId = m_savedUser;
    }
    static void loginAsAdmin() { gAppInfo().UserId = QStringLiteral("QORBEX"); }
    static void loginAsUser() { gAppInfo().UserId = QStringLiteral("Quorvel"); }

    QTemporaryDir m_dir;
    QString m_savedUser;
};

struct Row {
    qint64 code = 0;
    QString name;
    qint64 parent = 0;
    qint64 hasChildren = 0;
    qint64 level = 0;
    qint64 important = 0;
};

inline QList<Row> allRows(const QString& table) {
    QList<Row> rows;
    db::Recordset rs = conn().query(
        QStringLiteral("SELECT class_code,class_name,parent_class_code,has_children,class_level,important FROM ") +
        table + QStringLiteral(" ORDER BY parent_class_code,important,class_code"));
    for (int r = 0; r < rs.rowCount(); ++r)
        rows.append({rs.value(r, 0).toLongLong(), rs.text(r, 1), rs.value(r, 2).toLongLong(),
                     rs.value(r, 3).toLongLong(), rs.value(r, 4).toLongLong(), rs.value(r, 5).toLongLong()});
    return rows;
}

inline Row rowOf(const QString& table, qint64 code) {
    for (const Row& r : allRows(table))
        if (r.code == code) return r;
    return Row{};
}

// The invariants every writer of a class table keeps: under each parent `important` runs 1..n
// without gaps or repeats, `has_children` is the number of rows naming the row as parent,
// `class_level` is the parent's level + 1 (1 at the top), and every parent exists.
inline ::testing::AssertionResult classInvariantsHold(const QString& table) {
    const QStringList problems = classInvariantViolations(conn(), table);
    if (problems.isEmpty()) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << problems.join(QStringLiteral("; ")).toStdString();
}

// The children of parent in display order.
inline QList<qint64> childCodes(const QString& table, qint64 parent) {
    QList<qint64> codes;
    db::Recordset rs = conn().query(QStringLiteral("SELECT class_code FROM ") + table +
                                        QStringLiteral(" WHERE parent_class_code=? ORDER BY important"),
                                    {parent});
    for (int r = 0; r < rs.rowCount(); ++r)
        codes.append(rs.value(r, 0).toLongLong());
    return codes;
}

inline QStringList childNames(const QString& table, qint64 parent) {
    QStringList names;
    db::Recordset rs = conn().query(QStringLiteral("SELECT class_name FROM ") + table +
                                        QStringLiteral(" WHERE parent_class_code=? ORDER BY important"),
                                    {parent});
    for (int r = 0; r < rs.rowCount(); ++r)
        names.append(rs.text(r, 0));
    return names;
}

inline qint64 count(const QString& sql, const QVariantList& params = {}) {
    return conn().scalar(sql, params).toLongLong();
}

} // namespace classtest
