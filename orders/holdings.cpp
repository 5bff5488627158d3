/*
 * Checks and applies the signed changes to tStamp holdings that saving or deleting an order makes.
 * deltasForSave turns line differences into deltas, signed by the class factor. apply merges them
 * to one row per stamp, runs checkDeltas inside a TransactionGuard, then adds each delta with a
 * bound update and commits. deleteOrder reads the header's status and, for a saved order, sends
 * its stored lines through the same path as a diff against no lines, then removes the header. A
 * refusal returns a failed Result; an update or delete that hits other than one row throws
 * AppError.
 */
#include "orders/holdings.h"

#include "app/core/apperror.h"
#include "app/core/errortail.h"
#include "app/db/connection.h"
#include "app/db/transactionguard.h"

#include <QHash>
#include <QStringList>
#include <exception>

namespace holdings {

namespace {

// Number of the failure when an update did not change exactly one stamp.
constexpr int kErrHoldingRow = 3197;
// The engine takes at most 999 values a statement.
constexpr int kReadChunk = 900;

struct Held {
    QString code;
    qint64 countNew = 0;
    qint64 countCancel = 0;
};

// Refuses only a negative delta that leaves the sum below 0: held 5 with delta -3 gives 2 and
// passes; held -2 with delta -1 gives -3 and is refused; held -2 with delta +1 passes, because the
// delta is not negative.
bool lowers(qint64 held, qint64 delta) {
    return delta < 0 && held + delta < 0;
}

} // namespace

bool deltasForSave(qint32 orderClass, const QList<modOrder::StampDiff>& diff, QList<Delta>* deltas) {
    deltas->clear();
    const int factor = modOrder::holdingFactor(orderClass);
    // A factor of 0 marks a class with no sign; deltas stays empty after the clear above.
    if (factor == 0) return false;
    for (const modOrder::StampDiff& d : diff) {
        if (d.isZero()) continue;
        // With a factor of -1, a diff of 3 new and 1 used becomes -3 and -1.
        deltas->append(Delta{d.stampId, d.countNew * factor, d.countCancel * factor});
    }
    return true;
}

Result checkDeltas(db::Connection& conn, const QList<Delta>& deltas) {
    // The ids come in as a bound list joined to the table: this engine scans the whole table
    // for a long IN list, but looks each joined id up by its key.
    QHash<qint64, Held> held;
    // Reads in chunks to stay under the engine's bound-value limit: 2000 deltas give three
    // queries, covering 0–899, 900–1799 and 1800–1999.
    for (int from = 0; from < deltas.size(); from += kReadChunk) {
        QString ids;
        QVariantList params;
        for (int i = from; i < qMin(from + kReadChunk, int(deltas.size())); ++i) {
            // Only the first SELECT names its column id, which the join reads; each later branch
            // adds one bound value.
            ids += ids.isEmpty() ? QStringLiteral("SELECT ? AS id") : QStringLiteral(" UNION ALL SELECT ?");
            params << deltas[i].stampId;
        }
        const db::Recordset rs = conn.query(
            QStringLiteral("SELECT s.stamp_id, s.stamp_code, s.count_new, s.count_cancel FROM (") + ids
                + QStringLiteral(") AS l JOIN tStamp s ON s.stamp_id = l.id"),
            params);
        // A stamp that is not in tStamp returns no row, so it is absent from held and reported
        // below as missing.
        for (int r = 0; r < rs.rowCount(); ++r)
            held.insert(rs.value(r, 0).toLongLong(),
                        Held{rs.text(r, 1), rs.value(r, 2).toLongLong(), rs.value(r, 3).toLongLong()});
    }
    QStringList problems;
    QStringList missing;
    // Every delta is checked before anything is returned, so the message lists all offending
    // stamps, not just the first.
    for (const Delta& d : deltas) {
        const auto it = held.constFind(d.stampId);
        if (it == held.constEnd()) {
            missing << QString::number(d.stampId);
            continue;
        }
        if (lowers(it->countNew, d.countNew) || lowers(it->countCancel, d.countCancel))
            problems << QStringLiteral("%1：现有新票%2、盖销票%3，变动新票%4、盖销票%5")
                            .arg(it->code)
                            .arg(it->countNew)
                            .arg(it->countCancel)
                            .arg(d.countNew)
                            .arg(d.countCancel);
    }
    // Missing stamps are reported ahead of shortages; when both occur, only the missing list is
    // shown.
    if (!missing.isEmpty())
        return Result::failed(QStringLiteral("以下邮品已不存在(邮品编码)：") + missing.join(QStringLiteral("、")));
    if (!problems.isEmpty())
        return Result::failed(QStringLiteral("以下邮品的库存数量不足，不能保存：\r\n")
                              + problems.join(QStringLiteral("\r\n")));
    return {};
}

Result apply(db::Connection& conn, const QList<Delta>& given) {
    // One row per stamp, so that each stamp must be changed exactly once.
    QList<Delta> deltas;
    // Deltas for stamp 7 of +2/-1 and -5/0 merge into one row of -3/-1. The check then sees the
    // net change, and each stamp gets exactly one update.
    QHash<qint64, int> rowOf;
    for (const Delta& d : given) {
        const auto it = rowOf.constFind(d.stampId);
        if (it == rowOf.constEnd()) {
            rowOf.insert(d.stampId, int(deltas.size()));
            deltas.append(d);
        } else {
            deltas[*it].countNew += d.countNew;
            deltas[*it].countCancel += d.countCancel;
        }
    }
    db::TransactionGuard tx(conn);
    const Result check = checkDeltas(conn, deltas);
    // The check writes nothing, so returning here before commit leaves the data untouched.
    if (!check.ok) return check;
    for (const Delta& d : deltas) {
        const int changed = conn.execute(
            QStringLiteral("UPDATE tStamp SET count_new = count_new + ?, count_cancel = count_cancel + ? "
                           "WHERE stamp_id = ?"),
            {d.countNew, d.countCancel, d.stampId});
        // Any other count stops the loop by throwing before commit, so no later update runs.
        if (changed != 1)
            throw AppError(kErrHoldingRow,
                           QStringLiteral("邮品%1的库存更新了%2行(应为1行)").arg(d.stampId).arg(changed));
    }
    tx.commit();
    return {};
}

Result deleteOrder(db::Connection& conn, const QString& orderNo) {
    // Read before the guard opens, so the catch knows whether an outer transaction was already
    // running.
    const bool joined = conn.inTransaction();
    try {
        db::TransactionGuard tx(conn);
        const db::Recordset head = conn.query(
            QStringLiteral("SELECT order_class_code, status FROM tOrder WHERE order_no = ?"), {orderNo});
        // Nothing has been written yet, so the early return needs no undo.
        if (head.rowCount() == 0) return Result::failed(QStringLiteral("找不到单据!"));
        const qint32 orderClass = qint32(head.value(0, 0).toLongLong());
        const QString status = head.text(0, 1);
        if (status == QLatin1String(modOrder::kStatusCancelled))
            return Result::failed(QStringLiteral("不能删除已取消的单据!"));
        if (status == QLatin1String(modOrder::kStatusSaved)) {
            const db::Recordset lines = conn.query(
                QStringLiteral("SELECT stamp_id, count_new, count_cancel FROM tOrderWare WHERE order_no = ? "
                               "ORDER BY id"),
                {orderNo});
            // The stored lines, read in id order, are diffed against an empty list;
            // deltasForSave's factor then reverses what the save had moved.
            QList<modOrder::LineCounts> stored;
            for (int r = 0; r < lines.rowCount(); ++r)
                stored.append({lines.value(r, 0).toLongLong(), lines.value(r, 1).toLongLong(),
                               lines.value(r, 2).toLongLong()});
            // Deleting is saving the order with no lines at all.
            QList<Delta> deltas;
            if (!deltasForSave(orderClass, modOrder::getOrderWareDiff(stored, {}), &deltas))
                return Result::failed(QStringLiteral("未知的单据类别(%1)，不能删除!").arg(orderClass));
            // apply joins this guard's transaction; if it refuses, the function returns before the
            // header is touched.
            const Result applied = apply(conn, deltas);
            if (!applied.ok) return applied;
        } else if (status != QLatin1String(modOrder::kStatusPlaceholder)) {
            return Result::failed(QStringLiteral("单据状态(%1)无效，不能删除!").arg(status));
        }
        const int deleted = conn.execute(QStringLiteral("DELETE FROM tOrder WHERE order_no = ?"), {orderNo});
        // A count other than one is thrown into the catch below, like any failure of the data
        // file.
        if (deleted != 1)
            throw AppError(kErrHoldingRow, QStringLiteral("删除单据%1时删除了%2行").arg(orderNo).arg(deleted));
        tx.commit();
        return {};
    } catch (const std::exception& e) {
        modCommon::logError(QStringLiteral("holdings.deleteOrder()"), e);
        // Inside the caller's transaction the writes made so far are the caller's to undo.
        if (joined) throw;
        return Result::failed(modCommon::errorText(e));
    }
}

} // namespace holdings
