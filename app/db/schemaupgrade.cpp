#include "app/db/schemaupgrade.h"

#include "app/db/connection.h"
#include "app/db/dberror.h"
#include "app/db/engine.h"
#include "app/db/sqltext.h"

#include <QRegularExpression>

namespace db {

namespace {

// Order numbers are compared without letter case by the orders' key. Files made before the
// lines' column carried the same collation had lines that the key's comparisons could not find
// through the lines' index: every order deleted (and the cascade to its lines) read all lines.
// The engine cannot change a column's collation in place, so the table is made again from its
// own definition with the collation added, and the rows copied unchanged, ids and all.
const char* const kLineTable = "tOrderWare";

QString schemaText(Connection& conn, const QString& type, const QString& name) {
    return conn.scalar(QStringLiteral("SELECT sql FROM sqlite_master WHERE type=? AND name=?"), {type, name})
        .toString();
}

bool upgradeOrderLineCollation(Connection& conn) {
    const QString table = QString::fromLatin1(kLineTable);
    const QString collation = columnCollation(conn, table, QStringLiteral("order_no"));
    if (collation.isEmpty() || collation.compare(QLatin1String("NOCASE"), Qt::CaseInsensitive) == 0) return false;

    const QString oldDefinition = schemaText(conn, QStringLiteral("table"), table);
    static const QRegularExpression column(QStringLiteral(R"(\border_no(\s+)TEXT(\s+)NOT\s+NULL\b)"),
                                           QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = column.match(oldDefinition);
    if (!m.hasMatch())
        throw DbError(ErrBadArgument, QStringLiteral("The order lines' table has a shape this program does not know."));
    QString newDefinition = oldDefinition;
    newDefinition.insert(m.capturedEnd(), QStringLiteral(" COLLATE NOCASE"));

    // Indexes and triggers of the table and the views that read it are made again from their own
    // texts; the views go first, since renaming the table would point them at the old copy.
    QStringList dependants;
    QStringList views;
    const Recordset objects = conn.query(
        QStringLiteral(
            "SELECT type,name,sql FROM sqlite_master WHERE sql IS NOT NULL AND "
            "((tbl_name=? AND type IN ('index','trigger')) OR (type='view' AND instr(lower(sql),lower(?))>0))"),
        {table, table});
    for (int r = 0; r < objects.rowCount(); ++r) {
        if (objects.value(r, 0).toString() == QLatin1String("view")) views << objects.value(r, 1).toString();
        dependants << objects.value(r, 2).toString();
    }
    const QVariant sequence =
        !conn.hasTable(QStringLiteral("sqlite_sequence"))
            ? QVariant()
            : conn.scalar(QStringLiteral("SELECT seq FROM sqlite_sequence WHERE name=?"), {table});

    const QString old = table + QStringLiteral("_before_upgrade");
    // The copy must not be checked against other tables: it brings over exactly what the file
    // held, and a file with a line whose order is gone must still open.
    conn.execute(QStringLiteral("PRAGMA foreign_keys=OFF"));
    try {
        Transaction tx(conn);
        for (const QString& view : views)
            conn.execute(QStringLiteral("DROP VIEW ") + quoteIdentifier(view));
        conn.execute(QStringLiteral("ALTER TABLE ") + table + QStringLiteral(" RENAME TO ") + old);
        conn.execute(newDefinition);
        conn.execute(QStringLiteral("INSERT INTO ") + table + QStringLiteral(" SELECT * FROM ") + old);
        // Its indexes and triggers go with it; theirs are made again below, on the new table.
        conn.execute(QStringLiteral("DROP TABLE ") + old);
        if (sequence.isValid())
            conn.execute(QStringLiteral("UPDATE sqlite_sequence SET seq=max(seq,?) WHERE name=?"), {sequence, table});
        for (const QString& text : dependants)
            conn.execute(text);
        if (conn.hasTable(QStringLiteral("sqlite_stat1"))) conn.execute(QStringLiteral("ANALYZE ") + table);
        tx.commit();
    } catch (...) {
        conn.execute(QStringLiteral("PRAGMA foreign_keys=ON"));
        throw;
    }
    conn.execute(QStringLiteral("PRAGMA foreign_keys=ON"));
    return true;
}

// Indexes added after files were made: each is made once on a file that lacks it (the usage
// checks of units and currencies otherwise read every stamp). A file without the column is none of
// this program's own and is left alone.
struct AddedIndex {
    const char* name;
    const char* table;
    const char* column;
};
const AddedIndex kAddedIndexes[] = {
    {"ixStampUnit", "tStamp", "unit_code"},
    {"ixStampMoney", "tStamp", "value_money_code"},
};

QStringList addMissingIndexes(Connection& conn) {
    QList<const AddedIndex*> missing;
    for (const AddedIndex& index : kAddedIndexes)
        if (schemaText(conn, QStringLiteral("index"), QString::fromLatin1(index.name)).isEmpty() &&
            !columnCollation(conn, QString::fromLatin1(index.table), QString::fromLatin1(index.column)).isEmpty())
            missing << &index;
    QStringList made;
    if (missing.isEmpty()) return made;
    Transaction tx(conn);
    for (const AddedIndex* index : missing) {
        conn.execute(QStringLiteral("CREATE INDEX %1 ON %2 (%3)")
                         .arg(QString::fromLatin1(index->name), QString::fromLatin1(index->table),
                              QString::fromLatin1(index->column)));
        made << QString::fromLatin1(index->name);
    }
    tx.commit();
    return made;
}

} // namespace

QString columnCollation(Connection& conn, const QString& table, const QString& column) {
    const char* collation = nullptr;
    const int rc =
        sqlite3_table_column_metadata(conn.handle(), "main", table.toUtf8().constData(), column.toUtf8().constData(),
                                      nullptr, &collation, nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK || !collation) return QString();
    return QString::fromUtf8(collation);
}

QStringList upgradeSchema(Connection& conn) {
    QStringList done;
    if (upgradeOrderLineCollation(conn))
        done << QStringLiteral("order lines: order_no now compares as the orders' key does (NOCASE)");
    for (const QString& index : addMissingIndexes(conn))
        done << QStringLiteral("stamps: index %1 made").arg(index);
    return done;
}

} // namespace db
