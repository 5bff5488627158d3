/*
 * Works out which stamps a commit's table changes touched for a list's own query, and whether the
 * pane's stamp was touched, counting the class arrays that name its fields among the pane's reads.
 */
#include "stamps/stampfollow.h"

#include "app/db/connection.h"
#include "app/ui/listfollow.h"
#include "classes/core/modclass.h"
#include "stamps/core/stampitemdata.h"

namespace stampFollow {

namespace {

const QString kStampTable = QStringLiteral("tStamp");

} // namespace

listFollow::Touched touched(const TableChanges& changes, db::Connection& conn, const QString& listQuery,
                            RecordId paneStamp) {
    listFollow::Touched t;
    // With no changes it answers an empty Touched without asking the engine.
    if (changes.isEmpty()) return t;
    if (!listQuery.isEmpty()) t = listFollow::touchedRecords(conn, changes, {listQuery}, TableChanges::Record::Stamp);
    // The pane is tested only when it shows a stamp.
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
