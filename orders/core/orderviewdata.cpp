/*
 * Reads one order for the view pane. loadOrder fetches the header from vOrder by a bound number.
 * queryLines selects the lines' configured fields from vOrderWare in id order. readOrder runs both
 * inside one ReadTransaction, so the header and the lines come from one state of the file.
 * dateCaption picks the date label by order class.
 */
#include "orders/core/orderviewdata.h"

#include "app/core/domainfacts.h"
#include "app/db/columnsettingsdb.h"
#include "app/db/modcommondb.h"
#include "app/db/transactionguard.h"

namespace orderView {

namespace {

// The sale class; every other class shows the purchase caption, as the pane did before it knew
// of sales.
constexpr qint32 kSaleOrderClass = domain::kOrderSale;

// Null or invalid reads as 0, so the unsaved totals of a placeholder show as 0.
double amount(const QVariant& v) {
    return v.isValid() && !v.isNull() ? v.toDouble() : 0.0;
}

// The column order here fixes the indices 0 to 9 that loadOrder reads, so change both together.
const QString kOrderRead =
    QStringLiteral("SELECT order_no,order_class_code,order_date,contact_id,contact_name,status,status_name,"
                   "remark,price_total,price_act FROM vOrder WHERE order_no=?");
const QString kLinesFrom = QStringLiteral(" FROM vOrderWare");

} // namespace

QStringList paneReads() {
    // Every column of the lines' view: what the pane shows of it is the user's choice of columns.
    return {kOrderRead, QStringLiteral("SELECT *") + kLinesFrom};
}

std::optional<OrderHeader> loadOrder(db::Connection& conn, const QString& orderNo) {
    if (orderNo.isEmpty()) return std::nullopt;
    db::Recordset rs = conn.query(kOrderRead, {orderNo});
    if (rs.rowCount() == 0) return std::nullopt;
    OrderHeader h;
    h.orderNo = rs.text(0, 0);
    h.orderClassCode = rs.text(0, 1);
    h.orderDate = rs.text(0, 2);
    h.contactId = toRecordIdOrNone(rs.value(0, 3));
    h.contactName = rs.text(0, 4);
    h.status = rs.text(0, 5);
    h.statusName = rs.text(0, 6);
    h.remark = rs.text(0, 7);
    h.priceTotal = amount(rs.value(0, 8));
    h.priceAct = amount(rs.value(0, 9));
    return h;
}

std::shared_ptr<db::Recordset> queryLines(db::Connection& conn, const XArray& columns, const QString& orderNo) {
    const QString head = QStringLiteral("SELECT ") + modXArrayDB::checkedFieldList(columns) + kLinesFrom;
    // An empty number still runs the select with WHERE 1=0, so the recordset carries the chosen
    // columns but no rows.
    if (orderNo.isEmpty())
        return std::make_shared<db::Recordset>(conn.query(head + QStringLiteral(" WHERE 1=0 ORDER BY id")));
    return std::make_shared<db::Recordset>(
        conn.query(head + QStringLiteral(" WHERE order_no=? ORDER BY id"), {orderNo}));
}

OrderRead readOrder(db::Connection& conn, const XArray& columns, const QString& orderNo) {
    db::ReadTransaction read(conn);
    OrderRead r;
    r.header = loadOrder(conn, orderNo);
    // The lines use the number of the header that was found, so a missing order gets no lines.
    r.lines = queryLines(conn, columns, r.header ? r.header->orderNo : QString());
    return r;
}

QString dateCaption(qint32 orderClass) {
    return orderClass == kSaleOrderClass ? QStringLiteral("销售日期") : QStringLiteral("采购日期");
}

} // namespace orderView
