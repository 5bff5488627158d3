/*
 * Runs a new query or re-runs the held recordset, binds or refreshes the grid, counts rows, and
 * tells the host whether a record is current; any exception is reported and the count reached so
 * far is returned.
 */
#include "app/ui/listtdg.h"

#include "app/core/apperror.h"
#include "app/core/errortail.h"
#include "app/db/modcommondb.h"
#include "app/ui/listgrid.h"
#include "app/ui/waitcursor.h"

#include <QApplication>

namespace modCommonDB {

qint32 listTdg(ListHost* host, ListGrid* grid, std::shared_ptr<db::Recordset>& holder, const QString& sql, bool reQuery,
               bool hostUpdate, const QVariantList& params, bool inSteps) {
    static const QString ctx = QStringLiteral("modCommonDB.listTdg()");
    const WaitCursor wait;
    qint32 count = 0;
    try {
        if (reQuery) {
            holder =
                inSteps ? gConn().openQuery(sql, params) : std::make_shared<db::Recordset>(gConn().query(sql, params));
            if (grid) grid->setRecordset(holder);
        } else {
            if (!holder) throw AppError::objectNotSet();
            // When the grid shows this same recordset, the requery goes through the grid so its
            // display follows.
            if (grid && grid->recordset() == holder)
                grid->requery();
            else
                holder->requery();
        }
        db::Recordset& rs = *holder;
        // Still being read in steps: only the rows read so far are counted.
        if (!rs.isComplete()) {
            count = rs.rowCount();
        } else if (!rs.isEOF()) {
            // On a complete recordset, the total is known only at the last row; it then returns to
            // the first. An empty one leaves count 0.
            rs.moveLast();
            count = rs.recordCount();
            rs.moveFirst();
        }
        if (hostUpdate && host) {
            if (rs.isBOF() || rs.isEOF()) {
                host->setItemHasRecord(false);
                host->clearItemIdCurr();
            } else {
                host->setItemHasRecord(true);
            }
        }
    } catch (const std::exception& e) {
        modCommon::reportError(ctx, e);
    }
    return count;
}

} // namespace modCommonDB
