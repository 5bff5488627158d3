// Pieces of a browse list pane whose list is one tab "查询结果(N)" keyed by one field (the contact
// and order lists): its face, its caption, the row to stand on after a save, and the item pane
// following the current row.
#pragma once

#include "app/core/apperror.h"
#include "app/core/recordid.h"
#include "app/db/recordset.h"
#include "app/ui/waitcursor.h"

#include <QString>
#include <QtGlobal>
#include <type_traits>

class ListGrid;
class QTabWidget;
class QWidget;

namespace resultList {

// A tab panel filling pane, its one tab the list grid "tdgList" captioned for no rows.
void build(QWidget* pane, QTabWidget*& tabMain, ListGrid*& tdgList);

// "查询结果(N)".
QString caption(qint32 count);

// The row whose field holds key; the first row when key is empty, the field missing or the key
// not listed.
int rowOfKey(const db::Recordset& rows, int field, const QString& key, Qt::CaseSensitivity cs);

// The key the item pane shows, so that a move onto a row of the same key loads nothing.
struct ShownKey {
    QString key;
    bool valid = false;
};

// Loads the host's item pane with the key at row unless it shows that key already. A row outside
// the rows, a missing field or host loads nothing; a missing item pane throws AppError 91.
template <class Host>
void showRowItem(ShownKey& shown, Host* host, const db::Recordset* rows, int field, int row) {
    if (row < 0 || !host || !rows || field < 0 || row >= rows->rowCount()) return;
    const QString key = rows->text(row, field);
    if (shown.valid && key == shown.key) return;
    auto* item = host->browseItem();
    if (!item) throw AppError::objectNotSet();
    const WaitCursor wait;
    shown.key = key;
    shown.valid = true;
    // The contact pane takes the record id the cell holds, the order pane the order number as text.
    if constexpr (std::is_same_v<std::decay_t<decltype(item->IDCurr)>, RecordId>)
        item->setItem(toRecordIdOrNone(key));
    else
        item->setItem(key);
}

} // namespace resultList
