/*
 * Keeps the current quotation set, its id and date, in one process-wide CurrentQuotation filled
 * from the active tQuotation rows, and wraps single-statement writes to tStampQuotation and
 * tStampTheme. The tStampQuotation functions take the set's id and do nothing, or return false,
 * when it is kNoRecord, so a caller with no current set can call them without checking first.
 */
#include "stamps/core/modquotation.h"

#include "app/core/apperror.h"
#include "app/core/errortail.h"
#include "app/core/modcommon.h"
#include "app/db/modcommondb.h"

void CurrentQuotation::set(RecordId id, const QString& date) {
    m_id = id;
    m_date = date;
}

CurrentQuotation& currentQuotation() {
    // A function-local static, made on the first call and shared by every caller.
    static CurrentQuotation current;
    return current;
}

namespace modQuotation {

// The lowest quotation_id among rows with active_status 1 becomes current; with none, kNoRecord
// and an empty date do. A failing query is logged and answered with false, and the current set is
// left as it was.
bool getCurrQuotation(db::Connection& conn) {
    static const QString ctx = QStringLiteral("modQuotation.getCurrQuotation()");
    try {
        const db::Recordset rs =
            conn.query(QStringLiteral("SELECT quotation_id,quotation_date FROM tQuotation WHERE active_status=? "
                                      "ORDER BY quotation_id"),
                       {1});
        // Both values are taken before either is assigned, so a failure never pairs a new id
        // with the old date.
        const RecordId id = rs.rowCount() > 0 ? toRecordId(rs.value(0, 0)) : kNoRecord;
        const QString date = rs.rowCount() > 0 ? rs.text(0, 1) : QString();
        currentQuotation().set(id, date);
        return true;
    } catch (const std::exception& e) {
        modCommon::logError(ctx, e);
        return false;
    }
}

bool hasCurrQuotation() {
    return currentQuotation().isSet();
}

void createStampQuotation(db::Connection& conn, RecordId stampId, RecordId quotationId, double priceNew,
                          double priceCancel) {
    // With no set there is no row to add; the call returns without touching the file.
    if (quotationId == kNoRecord) return;
    conn.execute(QStringLiteral("INSERT INTO tStampQuotation(stamp_id,quotation_id,price_market_new_ori,"
                                "price_market_cancel_ori) VALUES (?,?,?,?)"),
                 {stampId, quotationId, priceNew, priceCancel});
}

void updateStampQuotation(db::Connection& conn, RecordId stampId, RecordId quotationId, double priceNew,
                          double priceCancel) {
    if (quotationId == kNoRecord) return;
    conn.execute(QStringLiteral("UPDATE tStampQuotation SET price_market_new_ori=?,price_market_cancel_ori=? "
                                "WHERE stamp_id=? AND quotation_id=?"),
                 {priceNew, priceCancel, stampId, quotationId});
}

void createStampTheme(db::Connection& conn, RecordId stampId, RecordId themeId) {
    conn.execute(QStringLiteral("INSERT INTO tStampTheme(stamp_id,theme_id) VALUES (?,?)"), {stampId, themeId});
}

void deleteStampTheme(db::Connection& conn, RecordId stampId, RecordId themeId) {
    conn.execute(QStringLiteral("DELETE FROM tStampTheme WHERE stamp_id=? AND theme_id=?"), {stampId, themeId});
}

} // namespace modQuotation

namespace modClass {

bool checkStampQuotationExist(db::Connection& conn, RecordId stampId, RecordId quotationId) {
    if (quotationId == kNoRecord) return false;
    // A row is taken to exist when the scalar query gives a valid value.
    return conn
        .scalar(QStringLiteral("SELECT stamp_id FROM tStampQuotation WHERE stamp_id=? AND quotation_id=?"),
                {stampId, quotationId})
        .isValid();
}

} // namespace modClass
