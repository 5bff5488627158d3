// The one place where orders move the stamps' holdings (tStamp.count_new and count_cancel), on
// the save of an order and on its deletion. Nothing here may lose or double a copy:
//  - every change is a bound signed delta (count_new = count_new + ?), never a count pasted into
//    the statement text;
//  - the sign comes from the order class, and a class other than purchase or sale is refused;
//  - a change that would take a holding below 0, or lower one that is below 0 already (opening
//    stock and older files may hold such values), is refused before anything is written, naming
//    the stamps and the counts held;
//  - every update must change exactly one stamp; otherwise the whole change fails;
//  - the routines join the caller's transaction (app/db/transactionguard.h), so the holdings go
//    with the lines and the header or not at all.
#pragma once

#include "orders/modorder.h"

#include <QList>
#include <QString>

namespace db {
class Connection;
}

namespace holdings {

// A refusal or failure, with the text to show.
struct Result {
    bool ok = true;
    QString message;
    static Result failed(const QString& text) { return Result{false, text}; }
};

// The holdings change of one stamp: what is added to its mint and used copies.
struct Delta {
    qint64 stampId = 0;
    qint64 countNew = 0;
    qint64 countCancel = 0;
};

// The holdings changes that saving an order of the class with these line differences makes
// (purchase: as they are; sale: turned round). Rows of zeros are left out. An unknown class
// gives no deltas and ok false.
bool deltasForSave(qint32 orderClass, const QList<modOrder::StampDiff>& diff, QList<Delta>* deltas);

// Refuses when one of the deltas would take a holding below 0 or lower one already below 0;
// the message names each such stamp's code with the counts it holds. A stamp that does not
// exist is refused too. Reads only.
Result checkDeltas(db::Connection& conn, const QList<Delta>& deltas);

// Checks the deltas, then applies them, each update changing exactly one stamp. Joins the
// caller's transaction or runs its own. A refusal writes nothing; a failure of the data file
// throws (DbError, or AppError when a stamp was not changed exactly once) and leaves the caller's
// transaction to roll back.
Result apply(db::Connection& conn, const QList<Delta>& deltas);

// The deletion of an order as one transaction (joining the caller's when one is open):
//  - "0110" (saved): every line's counts are taken back from the holdings (a purchase gives
//    them up, a sale returns them), refused like a save when a holding would go below 0; then
//    the header goes, and its lines with it by the data file's cascade;
//  - "0101" (placeholder): the header goes, no holding changes;
//  - "0102" (cancelled): refused, "不能删除已取消的单据!";
//  - no such order: "找不到单据!"; any other status: refused.
// A failure of the data file is logged under "holdings.deleteOrder()" and reported in the
// result, nothing having changed; inside the caller's transaction it is thrown on, for the caller
// to roll back.
Result deleteOrder(db::Connection& conn, const QString& orderNo);

} // namespace holdings
