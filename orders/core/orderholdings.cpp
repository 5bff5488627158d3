/*
 * Turns an order's per-stamp line differences into signed holdings changes and deletes an order
 * with its holdings effect. The delete reads the header's class and status, and for a saved order
 * diffs its stored lines against an empty list. It passes that diff through deltasForSave and
 * applies it through holdings::apply before the header row goes. Everything runs under one
 * TransactionGuard, which joins a transaction the caller already has open.
 */
#include "orders/core/orderholdings.h"

#include "app/core/apperror.h"
#include "app/core/errortail.h"
#include "app/db/connection.h"
#include "app/db/transactionguard.h"

#include <exception>

namespace orderHoldings {

namespace {

// Number of the failure when a delete did not remove exactly one order.
constexpr int kErrOrderRow = 3197;

} // namespace

// The output is cleared first, so a refused class leaves it empty. Example: a sale whose diff
// holds countNew 3 and countCancel 0 gives a delta of -3 and 0.
bool deltasForSave(qint32 orderClass, const QList<modOrder::StampDiff>& diff, QList<holdings::Delta>* deltas) {
    deltas->clear();
    const int factor = modOrder::holdingFactor(orderClass);
    if (factor == 0) return false;
    for (const modOrder::StampDiff& d : diff) {
        if (d.isZero()) continue;
        deltas->append(holdings::Delta{d.stampId, d.countNew * factor, d.countCancel * factor});
    }
    return true;
}

holdings::Result deleteOrder(db::Connection& conn, const QString& orderNo, QList<qint64>* touched) {
    using holdings::Result;
    // Read before the guard is made, so the catch knows whether to rethrow or report.
    const bool joined = conn.inTransaction();
    try {
        db::TransactionGuard tx(conn);
        const db::Recordset head =
            conn.query(QStringLiteral("SELECT order_class_code, status FROM tOrder WHERE order_no = ?"), {orderNo});
        if (head.rowCount() == 0) return Result::failed(QStringLiteral("找不到单据!"));
        const qint32 orderClass = qint32(head.value(0, 0).toLongLong());
        const QString status = head.text(0, 1);
        if (status == QLatin1String(modOrder::kStatusCancelled))
            return Result::failed(QStringLiteral("不能删除已取消的单据!"));
        QList<holdings::Delta> deltas;
        if (status == QLatin1String(modOrder::kStatusSaved)) {
            const db::Recordset lines =
                conn.query(QStringLiteral("SELECT stamp_id, count_new, count_cancel FROM tOrderWare WHERE order_no = ? "
                                          "ORDER BY id"),
                           {orderNo});
            QList<modOrder::LineCounts> stored;
            for (int r = 0; r < lines.rowCount(); ++r)
                stored.append(
                    {lines.value(r, 0).toLongLong(), lines.value(r, 1).toLongLong(), lines.value(r, 2).toLongLong()});
            // Deleting is saving the order with no lines at all.
            if (!deltasForSave(orderClass, modOrder::getOrderWareDiff(stored, {}), &deltas))
                return Result::failed(QStringLiteral("未知的单据类别(%1)，不能删除!").arg(orderClass));
            const Result applied = holdings::apply(conn, deltas, holdings::Purpose::Delete);
            if (!applied.ok) return applied;
        } else if (status != QLatin1String(modOrder::kStatusPlaceholder)) {
            return Result::failed(QStringLiteral("单据状态(%1)无效，不能删除!").arg(status));
        }
        const int deleted = conn.execute(QStringLiteral("DELETE FROM tOrder WHERE order_no = ?"), {orderNo});
        // Throwing here skips the commit and lands in the catch, with the holdings writes above
        // not committed.
        if (deleted != 1)
            throw AppError(kErrOrderRow, QStringLiteral("删除单据%1时删除了%2行").arg(orderNo).arg(deleted));
        tx.commit();
        // Filled only after the commit, from the deltas; a placeholder yields an empty list, and
        // stamps whose lines cancel out are not listed.
        if (touched) {
            touched->clear();
            for (const holdings::Delta& d : deltas)
                touched->append(d.stampId);
        }
        return {};
    } catch (const std::exception& e) {
        modCommon::logError(QStringLiteral("holdings.deleteOrder()"), e);
        // Inside the caller's transaction the writes made so far are the caller's to undo.
        if (joined) throw;
        return Result::failed(modCommon::errorText(e));
    }
}

} // namespace orderHoldings
