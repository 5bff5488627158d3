// The list query of an order management window, kept apart from its widgets: the select body
// from the order list's column settings, the search condition (the window's order class, a
// keyword, an order-date range) and the ordering the user chose.
//
// Values travel bound to "?" placeholders; the text holds only fixed SQL and field names of the
// column settings that are plain identifiers.
#pragma once

#include "app/core/columnsettings.h"
#include "app/db/sqltext.h"
#include "app/db/viewlistquery.h"

#include <QDate>
#include <QString>

namespace OrderQuery {

// The column that orders the list when the chosen sort column is gone.
inline const QString kKeyField = QStringLiteral("order_no");

struct SearchConditions {
    qint32 orderClass = 0; // the window's class: always a condition
    QString keyword;       // as typed; trimmed here
    bool fuzzy = true;     // 模糊查询: the number and remark match anywhere, not only whole
    bool byDate = true;    // 凭证日期
    QDate dateBegin, dateEnd;
};

// Pieces each starting " AND ": the class; the keyword (a keyword of blanks adds nothing) found
// literally in the order number, the contact name or the remark ("'", "%" and "_" find
// themselves; without 模糊查询 the number and the remark must equal it while the contact name
// still only has to contain it); the order dates from dateBegin to dateEnd, both included.
SqlText buildSearchCondition(const SearchConditions& search);

// The ORDER BY clause for the chosen field and direction (0 ascending, 1 descending, -1 none);
// with no field (the stored one is no sort column any more) the list is ordered by its key.
QString orderByClause(const QString& field, int sortIndex);

// The ordering kept in the settings object (OrderOrderByField, OrderOrderBySort), shared by the
// purchase and the sale window.
void readSavedOrder(QString& field, int& sortIndex);
void storeOrder(const QString& field, int sortIndex);

} // namespace OrderQuery

// The query parts of one order navigator: the list stays empty until the first search.
class OrderListQuery : public ViewListQuery {
public:
    OrderListQuery() : ViewListQuery(QStringLiteral("vOrder"), QStringLiteral("count(1)")) {}
};
