#include "app/db/ids.h"

#include "app/core/errortail.h"
#include "app/core/modcommon.h"
#include "app/db/dberror.h"
#include "app/db/modcommondb.h"
#include "app/db/moduser.h"
#include "app/db/sqltext.h"
#include "app/db/transactionguard.h"

#include <limits>

namespace modStamp {

namespace {

// The last id given in each table and range. A number once given is never given again within the
// file's life, even after its row is deleted: a window that holds a row by its number (a chosen
// stamp, unit, currency ...) can then never take a row made later for the one it holds. Made by
// the first id a file gives, so that a file of an earlier build takes it without a schema step;
// such a file starts from its highest id then, as ids were given before.
const QString kMarks = QStringLiteral("tIdMark");

void makeMarks(db::Connection& conn) {
    if (conn.hasTable(kMarks)) return;
    conn.execute(QStringLiteral("CREATE TABLE IF NOT EXISTS ") + kMarks +
                 QStringLiteral(" (table_name TEXT NOT NULL COLLATE NOCASE, id_range INTEGER NOT NULL, "
                                "last_id INTEGER NOT NULL, PRIMARY KEY (table_name, id_range))"));
}

// The ranges as the marks keep them; a series that is not a table's ids (a day's order numbers)
// has a range of its own, so its name never meets a table's.
constexpr int kAdminRange = 0;
constexpr int kUserRange = 1;
constexpr int kSeriesRange = 2;

// Raises the mark of key and range one above the higher of itself and highest, and answers it.
// Joins the caller's transaction.
qint64 takeMark(db::Connection& conn, const QString& key, int range, qint64 highest) {
    db::TransactionGuard tx(conn);
    makeMarks(conn);
    const QVariantList k{key, range};
    conn.execute(QStringLiteral("INSERT OR IGNORE INTO ") + kMarks +
                     QStringLiteral(" (table_name,id_range,last_id) VALUES (?,?,?)"),
                 k + QVariantList{highest});
    conn.execute(QStringLiteral("UPDATE ") + kMarks +
                     QStringLiteral(" SET last_id=max(last_id+1,?) WHERE table_name=? AND id_range=?"),
                 QVariantList{highest + 1} + k);
    bool ok = false;
    const qint64 id = conn.scalar(QStringLiteral("SELECT last_id FROM ") + kMarks +
                                      QStringLiteral(" WHERE table_name=? AND id_range=?"),
                                  k)
                          .toLongLong(&ok);
    if (!ok) throw db::DbError(13, QStringLiteral("Type mismatch"));
    tx.commit();
    return id;
}

qint64 markOf(db::Connection& conn, const QString& key, int range) {
    if (!conn.hasTable(kMarks)) return 0;
    return conn
        .scalar(QStringLiteral("SELECT last_id FROM ") + kMarks + QStringLiteral(" WHERE table_name=? AND id_range=?"),
                {key, range})
        .toLongLong();
}

} // namespace

qint64 lastGivenUserId(db::Connection& conn, const QString& table) {
    return markOf(conn, table, kUserRange);
}

qint64 lastSeriesNumber(db::Connection& conn, const QString& series) {
    return markOf(conn, series, kSeriesRange);
}

qint32 getNewId(db::Connection& conn, const QString& table, const QString& field) {
    static const QString ctx = QStringLiteral("modStamp.getNewId()");
    try {
        // The names become part of the statement, so only names the schema itself holds pass.
        if (!db::isPlainIdentifier(table) || !conn.hasTable(table))
            throw db::DbError(db::ErrItemNotFound, QStringLiteral("Unknown table %1.").arg(table));
        const QString column = db::isPlainIdentifier(field) ? conn.schemaColumn(table, field) : QString();
        if (column.isEmpty())
            throw db::DbError(db::ErrItemNotFound, QStringLiteral("Unknown field %1 of table %2.").arg(field, table));
        const QString t = db::quoteIdentifier(table), f = db::quoteIdentifier(column);
        const bool admin = modUser::isAdminUser();
        // Joins the caller's transaction, which inserts the row under the id: the mark and the row
        // are written together, and a save that fails takes the mark back with it.
        db::TransactionGuard tx(conn);
        const QString sql = QStringLiteral("SELECT %1 FROM %2 WHERE %1 %3 ? ORDER BY %1 DESC LIMIT 1")
                                .arg(f, t, admin ? QStringLiteral("<") : QStringLiteral(">="));
        const QVariant top = conn.scalar(sql, {admin ? kAdminIdLimit + 1 : kFirstUserId});
        qint64 next = admin ? 1 : kFirstUserId;
        if (top.isValid()) {
            bool ok = false;
            const qint64 highest = top.toLongLong(&ok);
            if (!ok) throw db::DbError(13, QStringLiteral("Type mismatch"));
            next = highest + 1;
        }
        // Rows written with their own ids (an import, a restored file) may lie above the mark:
        // the next id lies above both.
        const qint64 id = takeMark(conn, table, admin ? kAdminRange : kUserRange, next - 1);
        if (id > std::numeric_limits<qint32>::max()) throw db::DbError(6, QStringLiteral("Overflow"));
        // Not committed: the transaction is rolled back (here or by the caller) with the mark.
        if (admin && id > kAdminIdLimit) return -1;
        tx.commit();
        return qint32(id);
    } catch (const std::exception& e) {
        modCommon::logError(ctx, e);
        return 0;
    }
}

qint64 takeSeriesNumber(db::Connection& conn, const QString& series, qint64 highest) {
    return takeMark(conn, series, kSeriesRange, highest);
}

QString idLimitText() {
    return QStringLiteral("ID已达到上限(%1)！").arg(kAdminIdLimit);
}

} // namespace modStamp
