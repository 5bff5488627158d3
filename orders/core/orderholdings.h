// What the orders do to the stamps' holdings, on the save of an order and on its deletion. The
// counts themselves are written by the holdings module (app/db/holdings.h) only:
//  - the sign comes from the order class, and a class other than purchase or sale is refused;
//  - the routines join the caller's transaction, so the holdings go with the lines and the
//    header or not at all.
#pragma once

#include "app/db/holdings.h"
#include "orders/core/modorder.h"

#include <QList>
#include <QString>

namespace orderHoldings {

// The holdings changes that saving an order of the class with these line differences makes
// (purchase: as they are; sale: turned round). Rows of zeros are left out. An unknown class
// gives no deltas and ok false.
bool deltasForSave(qint32 orderClass, const QList<modOrder::StampDiff>& diff, QList<holdings::Delta>* deltas);

// The deletion of an order as one transaction (joining the caller's when one is open):
//  - "0110" (saved): every line's counts are taken back from the holdings (a purchase gives
//    them up, a sale returns them), refused ("…不能删除") when a holding would go below 0; then
//    the header goes, and its lines with it by the data file's cascade;
//  - "0101" (placeholder): the header goes, no holding changes;
//  - "0102" (cancelled): refused, "不能删除已取消的单据!";
//  - no such order: "找不到单据!"; any other status: refused.
// A failure of the data file is logged under "holdings.deleteOrder()" and reported in the
// result, nothing having changed; inside the caller's transaction it is thrown on, for the caller
// to roll back. touched, when given, receives the stamps whose holdings moved.
holdings::Result deleteOrder(db::Connection& conn, const QString& orderNo, QList<qint64>* touched = nullptr);

} // namespace orderHoldings
