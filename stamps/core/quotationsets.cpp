#include "stamps/core/quotationsets.h"

#include "app/core/apperror.h"
#include "app/core/clslangchs.h"
#include "app/db/connection.h"
#include "app/db/ids.h"
#include "app/db/transactionguard.h"
#include "classes/core/modclass.h"
#include "stamps/core/modquotation.h"
#include "stamps/core/stampitemdata.h"

#include <algorithm>

namespace QuotationSets {

namespace {

AppError missingSet(qint64 id) {
    return AppError(3021, gLang().ERR_QUOTATION_SET_GONE.arg(id));
}

} // namespace

int compareDates(const QString& a, const QString& b) {
    // One reading of set dates for the whole program: the price history orders them the same way.
    if (stampItem::quotationDateLess(a, b)) return -1;
    return stampItem::quotationDateLess(b, a) ? 1 : 0;
}

QList<QuotationSet> listSets(db::Connection& conn) {
    const db::Recordset rs =
        conn.query(QStringLiteral("SELECT quotation_id,quotation_date,active_status,remark FROM tQuotation"));
    QList<QuotationSet> sets;
    sets.reserve(rs.rowCount());
    for (int r = 0; r < rs.rowCount(); ++r)
        sets.append({rs.value(r, 0).toLongLong(), rs.text(r, 1), rs.value(r, 2).toInt(), rs.text(r, 3)});
    std::stable_sort(sets.begin(), sets.end(), [](const QuotationSet& x, const QuotationSet& y) {
        const int c = compareDates(x.date, y.date);
        return c != 0 ? c > 0 : x.id > y.id;
    });
    return sets;
}

qint32 createSet(db::Connection& conn, const QString& date, const QString& remark, RecordId copyFrom) {
    if (date.isEmpty()) throw AppError(5, gLang().ERR_QUOTATION_DATE_NOT_BLANK);
    db::TransactionGuard tx(conn);
    const qint32 id = modStamp::getNewId(conn, QStringLiteral("tQuotation"), QStringLiteral("quotation_id"));
    // No row is ever written under an id of 0 or below.
    if (id <= 0) return id;
    conn.execute(QStringLiteral("INSERT INTO tQuotation (quotation_id,quotation_date,remark) VALUES (?,?,?)"),
                 {id, date, remark});
    // One statement for every price row: the engine checks each row as it goes, and the first one
    // it refuses ends the statement and, through the guard, the whole set. The rows go in in key
    // order, so the price table's key index grows at its end; in any other order (a scan of a
    // smaller index of tStamp, say) every row lands on a page of its own and the write takes
    // several times as long.
    if (copyFrom > 0)
        conn.execute(QStringLiteral("INSERT INTO tStampQuotation (stamp_id,quotation_id,price_market_new_ori,"
                                    "price_market_cancel_ori) SELECT stamp_id,?,price_market_new_ori,"
                                    "price_market_cancel_ori FROM tStampQuotation WHERE quotation_id=? "
                                    "ORDER BY stamp_id"),
                     {id, copyFrom});
    else
        conn.execute(QStringLiteral("INSERT INTO tStampQuotation (stamp_id,quotation_id,price_market_new_ori,"
                                    "price_market_cancel_ori) SELECT stamp_id,?,0,0 FROM tStamp ORDER BY stamp_id"),
                     {id});
    tx.commit();
    return id;
}

void changeSet(db::Connection& conn, RecordId id, const QString& date, const QString& remark) {
    if (date.isEmpty()) throw AppError(5, gLang().ERR_QUOTATION_DATE_NOT_BLANK);
    const int changed = conn.execute(
        QStringLiteral("UPDATE tQuotation SET quotation_date=?,remark=? WHERE quotation_id=?"), {date, remark, id});
    if (changed != 1) throw missingSet(id);
    // The status band and the batch price window name the current set by its date.
    CurrentQuotation& current = currentQuotation();
    if (current.id() == id && current.date() != date) {
        current.setDate(date);
        emit current.currentQuotationChanged();
    }
}

DeleteVerdict checkDelete(RecordId id, RecordId currentId) {
    if (!modQuotation::canDeleteInfo(id)) return DeleteVerdict::Protected;
    if (currentId != kNoRecord && currentId == id) return DeleteVerdict::Current;
    return DeleteVerdict::Allowed;
}

void deleteSet(db::Connection& conn, RecordId id) {
    if (checkDelete(id, currentQuotation().id()) != DeleteVerdict::Allowed)
        throw AppError(5, gLang().ERR_QUOTATION_SET_NO_DELETE.arg(id));
    db::TransactionGuard tx(conn);
    // The flag is checked inside the transaction too: currentQuotation() may lag behind the file.
    const QVariant active =
        conn.scalar(QStringLiteral("SELECT active_status FROM tQuotation WHERE quotation_id=?"), {id});
    if (!active.isValid()) throw missingSet(id);
    if (active.toInt() == 1) throw AppError(5, gLang().ERR_QUOTATION_CURRENT_NO_DELETE);
    conn.execute(QStringLiteral("DELETE FROM tQuotation WHERE quotation_id=?"), {id});
    tx.commit();
}

void makeCurrent(db::Connection& conn, RecordId id) {
    if (currentQuotation().id() == id) return;
    QString date;
    {
        db::TransactionGuard tx(conn);
        const QVariant d =
            conn.scalar(QStringLiteral("SELECT quotation_date FROM tQuotation WHERE quotation_id=?"), {id});
        if (!d.isValid()) throw missingSet(id);
        date = d.toString();
        // Every flag is cleared, not only the one currentQuotation() names, so a file that somehow held
        // two current sets comes out with exactly one.
        conn.execute(QStringLiteral("UPDATE tQuotation SET active_status=0 WHERE active_status<>0"));
        if (conn.execute(QStringLiteral("UPDATE tQuotation SET active_status=1 WHERE quotation_id=?"), {id}) != 1)
            throw missingSet(id);
        tx.commit();
    }
    currentQuotation().set(id, date);
    emit currentQuotation().currentQuotationChanged();
}

} // namespace QuotationSets
