// Filling a list pane's grid from its query.
#pragma once

#include "app/db/recordset.h"

#include <QString>
#include <QVariantList>
#include <memory>

class ListGrid;

// What modCommonDB::listTdg tells the window that hosts the list: whether the list has a current
// record, and, when it has none, that no record is current any more. The stamp, contact and order
// windows implement it by passing both on to their item pane.
class ListHost {
public:
    virtual ~ListHost() = default;
    virtual void setItemHasRecord(bool hasRecord) = 0;
    // The list has no current record any more.
    virtual void clearItemIdCurr() = 0;
};

namespace modCommonDB {

// Runs sql (with its bound values) on the shared connection and shows the rows in grid, under the
// hourglass pointer; answers the number of rows.
//  - reQuery true: the new recordset replaces the one in holder and the grid is bound to it;
//    reQuery false: the recordset in holder runs its own query again and the grid keeps it (sql
//    and params are not used then).
//  - hostUpdate true: no rows -> host's item pane gets HasRecord false and an empty IDCurr; rows
//    -> HasRecord true, IDCurr left as it was.
// On failure: error window and log line under "modCommonDB.listTdg()", and the count reached so
// far (0 when the query itself failed). grid and host may be null.
// inSteps: the rows are read in steps (the grid shows the first screen at once and reads the rest
// on the event loop); the answer is then the number of rows read so far, and callers that need
// the whole count take it from their statistics query.
qint32 listTdg(ListHost* host, ListGrid* grid, std::shared_ptr<db::Recordset>& holder, const QString& sql, bool reQuery,
               bool hostUpdate, const QVariantList& params = {}, bool inSteps = false);

} // namespace modCommonDB
