#include "stamps/core/quotationsets.h"

#include "app/core/apperror.h"
#include "app/core/clslangchs.h"
#include "app/db/connection.h"
#include "app/db/ids.h"
#include "app/db/rowsnapshot.h"
#include "app/db/transactionguard.h"
#include "classes/core/modclass.h"
#include "stamps/core/modquotation.h"
#include "stamps/core/stampitemdata.h"

#include <QElapsedTimer>
#include <algorithm>
#include <limits>

namespace QuotationSets {

namespace {

AppError missingSet(qint64 id) {
    return AppError(3021, gLang().ERR_QUOTATION_SET_GONE.arg(id), AppError::Voice::Own);
}

// Hands out the rows of each step and tells the listener after it. Left to itself it sizes the
// steps by the time they take, so that a slow disk or a busy machine gets smaller ones.
class PriceRowsStepper {
public:
    PriceRowsStepper(const PriceRowsSteps& steps, qint64 total) : m_steps(steps), m_total(total), m_rows(steps.rows) {
        if (m_rows <= 0) m_rows = 2000;
        m_clock.start();
    }
    int rows() const { return m_rows; }
    void stepDone(int changed) {
        m_done += changed;
        if (m_steps.rows <= 0) {
            const double ms = std::max<double>(m_clock.nsecsElapsed() / 1e6, 0.5);
            const double factor = std::clamp(kPriceRowsStepMs / ms, 0.5, 2.0);
            m_rows = std::clamp(int(m_rows * factor), 250, 100000);
        }
        if (m_steps.listener && !m_steps.listener(m_done, m_total)) throw PriceRowsStopped();
        m_clock.restart();
    }

private:
    const PriceRowsSteps& m_steps;
    qint64 m_done = 0;
    qint64 m_total = 0;
    int m_rows;
    QElapsedTimer m_clock;
};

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

qint32 createSet(db::Connection& conn, const QString& date, const QString& remark, RecordId copyFrom,
                 const PriceRowsSteps& steps) {
    if (date.isEmpty()) throw AppError(5, gLang().ERR_QUOTATION_DATE_NOT_BLANK, AppError::Voice::Own);
    db::TransactionGuard tx(conn);
    const qint32 id = modStamp::getNewId(conn, QStringLiteral("tQuotation"), QStringLiteral("quotation_id"));
    // No row is ever written under an id of 0 or below.
    if (id <= 0) return id;
    conn.execute(QStringLiteral("INSERT INTO tQuotation (quotation_id,quotation_date,remark) VALUES (?,?,?)"),
                 {id, date, remark});
    const qint64 total =
        copyFrom > 0
            ? conn.scalar(QStringLiteral("SELECT count(*) FROM tStampQuotation WHERE quotation_id=?"), {copyFrom})
                  .toLongLong()
            : conn.scalar(QStringLiteral("SELECT count(*) FROM tStamp")).toLongLong();
    // The rows go in in key order, a step taking up where the last one ended, so the price table's
    // key index grows at its end; in any other order (a scan of a smaller index of tStamp, say)
    // every row lands on a page of its own and the write takes several times as long. Each step
    // walks the key index from its bound, never the rows before it. The engine checks each row as
    // it goes, and the first one it refuses ends the step and, through the guard, the whole set.
    PriceRowsStepper stepper(steps, total);
    qint64 after = std::numeric_limits<qint64>::min();
    for (;;) {
        const int rows = stepper.rows();
        const int written =
            copyFrom > 0
                ? conn.execute(QStringLiteral("INSERT INTO tStampQuotation (stamp_id,quotation_id,price_market_new_ori,"
                                              "price_market_cancel_ori) SELECT stamp_id,?,price_market_new_ori,"
                                              "price_market_cancel_ori FROM tStampQuotation WHERE quotation_id=? "
                                              "AND stamp_id>? ORDER BY stamp_id LIMIT ?"),
                               {id, copyFrom, after, rows})
                : conn.execute(QStringLiteral("INSERT INTO tStampQuotation (stamp_id,quotation_id,price_market_new_ori,"
                                              "price_market_cancel_ori) SELECT stamp_id,?,0,0 FROM tStamp "
                                              "WHERE stamp_id>? ORDER BY stamp_id LIMIT ?"),
                               {id, after, rows});
        if (written > 0)
            after =
                conn.scalar(QStringLiteral("SELECT stamp_id FROM tStampQuotation WHERE rowid=?"), {conn.lastInsertId()})
                    .toLongLong();
        stepper.stepDone(written);
        if (written < rows) break;
    }
    tx.commit();
    return id;
}

bool changeSet(db::Connection& conn, RecordId id, const QString& date, const QString& remark,
               const std::optional<std::pair<QString, QString>>& loaded) {
    if (date.isEmpty()) throw AppError(5, gLang().ERR_QUOTATION_DATE_NOT_BLANK, AppError::Voice::Own);
    db::TransactionGuard tx(conn);
    if (loaded) {
        // A remark never typed is stored as Null or ""; the dialog shows both as "".
        db::RowSnapshot shown;
        shown.keep(QStringLiteral("SELECT quotation_date, ifnull(remark,'') FROM tQuotation WHERE quotation_id=?"),
                   {id}, {{loaded->first, loaded->second}});
        if (shown.compare(conn) == db::RowSnapshot::Verdict::Changed) return false;
    }
    const int changed = conn.execute(
        QStringLiteral("UPDATE tQuotation SET quotation_date=?,remark=? WHERE quotation_id=?"), {date, remark, id});
    if (changed != 1) throw missingSet(id);
    tx.commit();
    // The status band and the batch price window name the current set by its date.
    CurrentQuotation& current = currentQuotation();
    if (current.id() == id && current.date() != date) {
        current.setDate(date);
        emit current.currentQuotationChanged();
    }
    return true;
}

DeleteVerdict checkDelete(RecordId id, RecordId currentId) {
    if (!modQuotation::canDeleteInfo(id)) return DeleteVerdict::Protected;
    if (currentId != kNoRecord && currentId == id) return DeleteVerdict::Current;
    return DeleteVerdict::Allowed;
}

void deleteSet(db::Connection& conn, RecordId id, const PriceRowsSteps& steps) {
    if (checkDelete(id, currentQuotation().id()) != DeleteVerdict::Allowed)
        throw AppError(5, gLang().ERR_QUOTATION_SET_NO_DELETE.arg(id), AppError::Voice::Own);
    db::TransactionGuard tx(conn);
    // The flag is checked inside the transaction too: currentQuotation() may lag behind the file.
    const QVariant active =
        conn.scalar(QStringLiteral("SELECT active_status FROM tQuotation WHERE quotation_id=?"), {id});
    if (!active.isValid()) throw missingSet(id);
    if (active.toInt() == 1) throw AppError(5, gLang().ERR_QUOTATION_CURRENT_NO_DELETE, AppError::Voice::Own);
    // The price rows go first, in steps: the set's lowest row numbers, found through the set's
    // index, bound each step on both sides, so it reads no row of the other sets outside the
    // set's own span; the set's row then takes nothing else with it.
    const qint64 total =
        conn.scalar(QStringLiteral("SELECT count(*) FROM tStampQuotation WHERE quotation_id=?"), {id}).toLongLong();
    PriceRowsStepper stepper(steps, total);
    for (;;) {
        const db::Recordset span = conn.query(QStringLiteral("SELECT min(r),max(r) FROM (SELECT rowid AS r FROM "
                                                             "tStampQuotation WHERE quotation_id=? ORDER BY rowid "
                                                             "LIMIT ?)"),
                                              {id, stepper.rows()});
        if (span.rowCount() == 0 || span.isNull(0, 0)) break;
        const int deleted =
            conn.execute(QStringLiteral("DELETE FROM tStampQuotation WHERE quotation_id=? AND rowid BETWEEN ? AND ?"),
                         {id, span.value(0, 0), span.value(0, 1)});
        stepper.stepDone(deleted);
    }
    conn.execute(QStringLiteral("DELETE FROM tQuotation WHERE quotation_id=?"), {id});
    tx.commit();
}

void makeCurrent(db::Connection& conn, RecordId id) {
    QString date;
    {
        db::TransactionGuard tx(conn);
        const QVariant d =
            conn.scalar(QStringLiteral("SELECT quotation_date FROM tQuotation WHERE quotation_id=?"), {id});
        if (!d.isValid()) throw missingSet(id);
        date = d.toString();
        // The file decides, not currentQuotation(): another copy of the program may have made
        // another set current since this one read it. Every other flag is cleared, so a file that
        // somehow held two current sets comes out with exactly one; a set current already is left
        // as it is.
        conn.execute(QStringLiteral("UPDATE tQuotation SET active_status=0 WHERE active_status<>0 AND quotation_id<>?"),
                     {id});
        conn.execute(QStringLiteral("UPDATE tQuotation SET active_status=1 WHERE quotation_id=? AND active_status<>1"),
                     {id});
        tx.commit();
    }
    if (currentQuotation().id() == id && currentQuotation().date() == date) return;
    currentQuotation().set(id, date);
    emit currentQuotation().currentQuotationChanged();
}

} // namespace QuotationSets
