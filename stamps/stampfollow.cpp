#include "stamps/stampfollow.h"

#include "app/db/connection.h"
#include "app/ui/listfollow.h"
#include "classes/core/modclass.h"
#include "stamps/core/stampitemdata.h"

namespace stampFollow {

namespace {

const QString kStampTable = QStringLiteral("tStamp");
const QString kStampKey = QStringLiteral("stamp_id");

} // namespace

Touched touched(const TableChanges& changes, db::Connection& conn, const QString& listQuery, RecordId paneStamp) {
    Touched t;
    if (changes.isEmpty()) return t;
    if (!listQuery.isEmpty()) {
        const listFollow::Touched rows = listFollow::touchedRows(conn, changes, {listQuery}, kStampTable, kStampKey);
        t.all = rows.all;
        t.stamps = rows.keys;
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
