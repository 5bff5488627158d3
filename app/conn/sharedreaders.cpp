// The data layer's helpers that read the shared connection unasked, here beside it so that the
// data layer itself never reaches it.
#include "app/core/columnsettings.h"
#include "app/core/errortail.h"
#include "app/db/columnsettingsdb.h"
#include "app/db/connection.h"
#include "app/db/dberror.h"
#include "app/db/ids.h"
#include "app/db/modcommondb.h"
#include "app/db/moduser.h"
#include "app/db/sqltext.h"

namespace modStamp {

qint32 getNewId(const QString& table, const QString& field) {
    return getNewId(modCommonDB::gConn(), table, field);
}

} // namespace modStamp

namespace modUser {

bool checkUserIdExist(const QString& userId) {
    return modCommonDB::existsOr(false, QStringLiteral("modUser.checkUserIdExist()"), [&] {
        return SqlText(QStringLiteral("SELECT 1 FROM tUser WHERE user_id=?"), {userId});
    });
}

} // namespace modUser

namespace modXArrayDB {

namespace {

// Shipped widths that proved too narrow (a six-digit contact id showed as "100…"). A data file
// whose column still has the old shipped width takes the new one; a width the user set is his.
const struct {
    int group;
    const char* field;
    int oldWidth;
    int newWidth;
} kWidenedColumns[] = {
    {10, "contact_id", 700, 1000},
};

void widenShippedColumns() {
    // Done as the settings are read at start-up: nothing any window shows changes.
    const db::QuietWrites quiet(modCommonDB::gConn());
    for (const auto& c : kWidenedColumns) {
        try {
            modCommonDB::gConn().execute(QStringLiteral("UPDATE tColumnSettings SET col_width=? "
                                                        "WHERE group_id=? AND col_data_field=? AND col_width=?"),
                                         {c.newWidth, c.group, QString::fromLatin1(c.field), c.oldWidth});
        } catch (const std::exception& e) {
            // A file that takes no writes still shows its lists, at the old width.
            modCommon::logError(QStringLiteral("modXArrayDB.loadColumnSettings()"), e);
        }
    }
}

} // namespace

void loadGroupInto(int group, XArray& target) {
    const db::Recordset rs = modCommonDB::gConn().query(
        QStringLiteral("SELECT * FROM tColumnSettings WHERE group_id=? ORDER BY col_idx"), {group});
    // Every list needs at least one column; a group without rows means a damaged data file, and
    // the former columns are kept rather than leaving a grid with none.
    if (rs.rowCount() == 0)
        throw db::DbError(db::ErrNoCurrentRecord, QStringLiteral("Column settings group %1 has no rows.").arg(group));
    target.redim(rs.rowCount(), rs.columnCount());
    for (int r = 0; r < rs.rowCount(); ++r)
        for (int c = 0; c < rs.columnCount(); ++c)
            target.setValue(r, c, rs.value(r, c));
}

void loadColumnSettings() {
    const struct {
        int group;
        XArrayPtr* array;
    } groups[] = {{0, &gxListColsStamp},          {14, &gxListColsStockInit},    {1, &gxListColsStampHistory},
                  {2, &gxListColsStampQuotation}, {4, &gxListColsStampItemStat}, {3, &gxListColsStampListStat},
                  {8, &gxListColsQuotation},      {10, &gxListColsContact},      {11, &gxListColsOrder},
                  {12, &gxListColsOrderWare},     {13, &gxListColsContactOrder}};
    widenShippedColumns();
    for (const auto& g : groups) {
        if (!*g.array) *g.array = std::make_shared<XArray>();
        loadGroupInto(g.group, **g.array);
    }
}

} // namespace modXArrayDB
