#include "stamps/stampfollow.h"

#include "app/db/connection.h"

#include <QSet>
#include <QStringList>

namespace stampFollow {

namespace {

// The stamps of rows of a table keyed by its own rowid (the rows still there: a deleted row's stamp
// is deleted with it, or keeps its other rows).
void stampsOfRows(db::Connection& conn, const char* table, const QList<qint64>& rowids, QSet<qint64>& out) {
    if (rowids.isEmpty()) return;
    QStringList marks;
    QVariantList params;
    for (qint64 id : rowids) {
        marks << QStringLiteral("?");
        params << id;
    }
    const db::Recordset rs = conn.query(QStringLiteral("SELECT DISTINCT stamp_id FROM %1 WHERE rowid IN (%2)")
                                            .arg(QLatin1String(table), marks.join(QLatin1Char(','))),
                                        params);
    for (int r = 0; r < rs.rowCount(); ++r)
        out.insert(rs.value(r, 0).toLongLong());
}

} // namespace

Touched touched(const TableChanges& changes, db::Connection& conn) {
    Touched t;
    t.trades = changes.touchesAny({"tOrder", "tOrderWare", "tContact"});
    if (changes.everything() ||
        changes.touchesAny({"tQuotation", "tStampClass", "tTypeClass", "tUnitClass", "tTheme", "tMoneyClass"}) ||
        changes.allRowsOf(QStringLiteral("tStamp")) || changes.allRowsOf(QStringLiteral("tStampQuotation")) ||
        changes.allRowsOf(QStringLiteral("tStampTheme"))) {
        t.all = true;
        return t;
    }
    QSet<qint64> stamps;
    for (qint64 id : changes.rowsOf(QStringLiteral("tStamp")))
        stamps.insert(id);
    stampsOfRows(conn, "tStampQuotation", changes.rowsOf(QStringLiteral("tStampQuotation")), stamps);
    stampsOfRows(conn, "tStampTheme", changes.rowsOf(QStringLiteral("tStampTheme")), stamps);
    t.stamps = QList<qint64>(stamps.cbegin(), stamps.cend());
    return t;
}

} // namespace stampFollow
