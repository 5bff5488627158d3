/*
 * Holds the order rules the order windows share: the name, number prefix and sign of each order
 * class, the next number for a day, the removal of placeholder orders, and the per-stamp change
 * between an order's old and new lines. Numbering reads the highest four-digit sequence already
 * used under prefix and date. It then takes the next number through modStamp::takeSeriesNumber
 * inside a transaction. Failures are logged and turned into refusal text or false instead of being
 * thrown.
 */
#include "orders/core/modorder.h"

#include "app/core/errortail.h"
#include "app/db/connection.h"
#include "app/db/ids.h"
#include "app/db/transactionguard.h"

#include <QRegularExpression>
#include <exception>

namespace modOrder {

QString getOrderClassName(qint32 orderClass) {
    switch (orderClass) {
    case domain::kOrderPurchase:
        return QStringLiteral("现款采购");
    case domain::kOrderSale:
        return QStringLiteral("现款销售");
    default:
        return {};
    }
}

QString getOrderNoPrefix(qint32 orderClass) {
    switch (orderClass) {
    case domain::kOrderPurchase:
        return domain::kOrderPurchasePrefix;
    case domain::kOrderSale:
        return domain::kOrderSalePrefix;
    default:
        return {};
    }
}

// Gives 1 for a purchase, -1 for a sale and 0 for any other class, so a count multiplied by the
// factor of an unknown class changes nothing.
int holdingFactor(qint32 orderClass) {
    switch (orderClass) {
    case domain::kOrderPurchase:
        return 1;
    case domain::kOrderSale:
        return -1;
    default:
        return 0;
    }
}

// Returns the stem followed by four digits, or empty text with the reason written to refusal when
// refusal is given. For example, prefix X with date code 12345678 gives the stem "X-12345678-". If
// the series then yields 42, the result is "X-12345678-0042".
QString checkOrderNameExist(db::Connection& conn, const QString& prefix, const QString& dateCode, QString* refusal) {
    auto refuse = [&](const QString& text) {
        if (refusal) *refusal = text;
        return QString();
    };
    static const QRegularExpression eightDigits(QStringLiteral("^[0-9]{8}$"));
    if (prefix.isEmpty()) return refuse(QStringLiteral("未知的单据类别，不能编号!"));
    if (!eightDigits.match(dateCode).hasMatch()) return refuse(QStringLiteral("请输入完整日期!"));

    const QString stem = prefix + QLatin1Char('-') + dateCode + QLatin1Char('-');
    try {
        // The range reads the day's numbers through the key's index; '.' is the character after
        // '-', so every number that starts with the stem lies in it and nothing else does.
        QString upper = stem;
        upper[upper.size() - 1] = QLatin1Char('.');
        const db::Recordset rs = conn.query(
            QStringLiteral("SELECT order_no FROM tOrder WHERE order_no >= ? AND order_no < ?"), {stem, upper});
        static const QRegularExpression sequence(QStringLiteral("^[0-9]{4}$"));
        int highest = 0;
        for (int r = 0; r < rs.rowCount(); ++r) {
            const QString no = rs.text(r, 0);
            // Each row is matched again by length and by its stem, ignoring case. Only a
            // four-digit tail counts, so a longer number or one with letters in its tail does not
            // raise the highest.
            if (no.size() != stem.size() + 4 || no.left(stem.size()).compare(stem, Qt::CaseInsensitive) != 0) continue;
            const QString tail = no.right(4);
            if (!sequence.match(tail).hasMatch()) continue;
            highest = qMax(highest, tail.toInt());
        }
        // A number freed by a delete (or a placeholder moved to another day) is not given again:
        // a window holding an order by its number never meets another order under it.
        db::TransactionGuard tx(conn);
        const qint64 next = modStamp::takeSeriesNumber(conn, stem, highest);
        // Past kMaxSequence the function returns before the commit, so no number is handed out for
        // that stem.
        if (next > kMaxSequence)
            return refuse(QStringLiteral("%1的单据编号已用完(%2个)，不能再新建单据!")
                              .arg(stem.left(stem.size() - 1))
                              .arg(kMaxSequence));
        tx.commit();
        // Pads with zeros to four digits, so 7 becomes "0007".
        return stem + QStringLiteral("%1").arg(next, 4, 10, QLatin1Char('0'));
    } catch (const std::exception& e) {
        modCommon::logError(QStringLiteral("modOrder.checkOrderNameExist()"), e);
        return refuse(QStringLiteral("读取单据编号失败!"));
    }
}

// Only a row still in placeholder status is deleted. The same number in any other status is left
// alone, and the call still returns true. It returns false only when the statement throws, after
// logging.
bool deleteOrder(db::Connection& conn, const QString& orderNo) {
    try {
        conn.execute(QStringLiteral("DELETE FROM tOrder WHERE order_no = ? AND status = ?"),
                     {orderNo, QString::fromLatin1(kStatusPlaceholder)});
        return true;
    } catch (const std::exception& e) {
        modCommon::logError(QStringLiteral("modOrder.deleteOrder()"), e);
        return false;
    }
}

// Sums each stamp's new and cancelled counts over the new lines, then subtracts those of the old
// lines. The result holds one row per stamp in order of first appearance. For example, 5 new
// before and 8 new after gives +3. A stamp that nets to zero keeps its row.
QList<StampDiff> getOrderWareDiff(const QList<LineCounts>& oldLines, const QList<LineCounts>& newLines) {
    QList<StampDiff> diff;
    auto rowOf = [&diff](qint64 stampId) -> StampDiff& {
        for (StampDiff& d : diff)
            if (d.stampId == stampId) return d;
        diff.append(StampDiff{stampId, 0, 0});
        return diff.last();
    };
    for (const LineCounts& l : newLines) {
        StampDiff& d = rowOf(l.stampId);
        d.countNew += l.countNew;
        d.countCancel += l.countCancel;
    }
    for (const LineCounts& l : oldLines) {
        StampDiff& d = rowOf(l.stampId);
        d.countNew -= l.countNew;
        d.countCancel -= l.countCancel;
    }
    return diff;
}

} // namespace modOrder
