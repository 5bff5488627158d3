#include "stamps/stampfollow.h"

#include "app/db/connection.h"
#include "app/ui/listfollow.h"
#include "classes/core/modclass.h"
#include "stamps/core/stampitemdata.h"

#include <QSet>
#include <QVariantList>

namespace stampFollow {

namespace {

const QString kStampTable = QStringLiteral("tStamp");
const QString kStampKey = QStringLiteral("stamp_id");

// The reference lists a stamp names by their code without a reference the engine declares: a row
// written there touches the stamps naming its code, found through that code's index. A row just
// added is named by no stamp, so adding a unit, type or currency leaves the lists as they are.
struct NamedBy {
    const char* table;
    const char* column;
};
constexpr NamedBy kNamedBy[] = {
    {"tUnitClass", "unit_code"}, {"tTypeClass", "type_code"}, {"tMoneyClass", "value_money_code"}};

const NamedBy* namedBy(const QString& table) {
    for (const NamedBy& n : kNamedBy)
        if (table.compare(QLatin1String(n.table), Qt::CaseInsensitive) == 0) return &n;
    return nullptr;
}

// The stamps naming the rows of those lists that were written, into stamps; false when the rows
// cannot be told one by one or more stamps name them than a notice names. rest: the other tables.
bool stampsNaming(db::Connection& conn, const TableChanges& changes, const QSet<QString>& listReads,
                  QSet<qint64>& stamps, TableChanges& rest) {
    for (const QString& table : changes.tables()) {
        const NamedBy* n = namedBy(table);
        if (!n) {
            if (changes.allRowsOf(table))
                rest.addAllRows(table);
            else
                for (qint64 id : changes.rowsOf(table))
                    rest.addRow(table, id);
            continue;
        }
        if (!listReads.contains(table)) continue;
        if (changes.allRowsOf(table)) return false;
        const QList<qint64> codes = changes.rowsOf(table); // the code is the row's id
        QVariantList params;
        for (qint64 code : codes)
            params << code;
        params << TableChanges::kMostRowsNamed + 1;
        const db::Recordset rs =
            conn.query(QStringLiteral("SELECT stamp_id FROM tStamp WHERE %1 IN (%2) LIMIT ?")
                           .arg(QLatin1String(n->column), QStringList(codes.size(), QStringLiteral("?")).join(',')),
                       params);
        for (int r = 0; r < rs.rowCount(); ++r)
            stamps.insert(rs.value(r, 0).toLongLong());
        if (stamps.size() > TableChanges::kMostRowsNamed) return false;
    }
    return true;
}

} // namespace

listFollow::Touched touched(const TableChanges& changes, db::Connection& conn, const QString& listQuery,
                            RecordId paneStamp) {
    listFollow::Touched t;
    if (changes.isEmpty()) return t;
    if (!listQuery.isEmpty()) {
        QSet<qint64> stamps;
        TableChanges rest;
        if (changes.everything()) {
            t.all = true;
        } else if (const QStringList reads = conn.tablesRead(listQuery);
                   !stampsNaming(conn, changes, QSet<QString>(reads.cbegin(), reads.cend()), stamps, rest)) {
            t.all = true;
        } else if (!rest.isEmpty()) {
            const listFollow::Touched rows = listFollow::touchedRows(conn, rest, {listQuery}, kStampTable, kStampKey);
            t.all = rows.all;
            for (qint64 id : rows.keys)
                stamps.insert(id);
        }
        if (!t.all && stamps.size() > TableChanges::kMostRowsNamed) t.all = true;
        if (!t.all) t.keys = QList<qint64>(stamps.cbegin(), stamps.cend());
    }
    if (paneStamp != kNoRecord)
        t.pane = listFollow::touchesRecord(conn, changes, paneReads(), kStampTable, qint64(paneStamp));
    return t;
}

QStringList paneReads() {
    QStringList reads = stampItem::paneReads();
    for (const char* table : {"tStampClass", "tTypeClass", "tUnitClass", "tMoneyClass", "tTheme"})
        reads << modClass::classArrayQuery(QString::fromLatin1(table));
    return reads;
}

} // namespace stampFollow
