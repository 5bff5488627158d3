// Which stamps a commit touched, as a stamp list (the stamp window, the picker, the opening-stock
// and batch-price grids) shows them, and whether it touched what the stamp pane shows: each follows
// the tables its own reads read, as the engine names them, and the stamps the notice names for the
// rows written there (see listFollow::touchedRecords and touchesRecord): a table added to a list's
// query or to the pane's reads is followed as it is.
#pragma once

#include "app/core/recordid.h"
#include "app/core/tablechanges.h"
#include "app/ui/listfollow.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace db {
class Connection;
}

namespace stampFollow {

// The stamps touched as keys; pane: what the stamp pane shows of its stamp may have changed.
// listQuery: the text of the list's own query. paneStamp: the stamp the pane beside the list shows
// (kNoRecord: none, or no pane). Throws what the engine throws.
listFollow::Touched touched(const TableChanges& changes, db::Connection& conn, const QString& listQuery,
                            RecordId paneStamp = kNoRecord);

// The reads that fill the stamp pane: its stamp, themes, trades and prices, and the class arrays
// that name its class, kind, unit, currency and themes.
QStringList paneReads();

} // namespace stampFollow
