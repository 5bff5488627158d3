#include "stamps/core/modquotation.h"

#include "app/core/apperror.h"
#include "app/core/errortail.h"
#include "app/core/modcommon.h"
#include "app/db/modcommondb.h"

QString gCurrQuotationId;
QString gCurrQuotationDate;

namespace {

bool noSet(const QString& quotationId) {
    return quotationId.trimmed().isEmpty();
}

} // namespace

namespace modQuotation {

bool getCurrQuotation() {
    static const QString ctx = QStringLiteral("modQuotation.getCurrQuotation()");
    try {
        const db::Recordset rs = modCommonDB::gConn().query(
            QStringLiteral("SELECT quotation_id,quotation_date FROM tQuotation WHERE active_status=? "
                           "ORDER BY quotation_id"),
            {1});
        // Both values are taken before either is assigned, so a failure never pairs a new id
        // with the old date.
        const QString id = rs.rowCount() > 0 ? rs.text(0, 0) : QString();
        const QString date = rs.rowCount() > 0 ? rs.text(0, 1) : QString();
        gCurrQuotationId = id;
        gCurrQuotationDate = date;
        return true;
    } catch (const std::exception& e) {
        modCommon::logError(ctx, e);
        return false;
    }
}

bool hasCurrQuotation() {
    return !noSet(gCurrQuotationId);
}

void createStampQuotation(const QString& stampId, const QString& quotationId, double priceNew,
                          double priceCancel) {
    const qint64 stamp = modCommon::toWholeNumber(stampId);
    if (noSet(quotationId)) return;
    modCommonDB::gConn().execute(
        QStringLiteral("INSERT INTO tStampQuotation(stamp_id,quotation_id,price_market_new_ori,"
                       "price_market_cancel_ori) VALUES (?,?,?,?)"),
        {stamp, modCommon::toWholeNumber(quotationId), priceNew, priceCancel});
}

void updateStampQuotation(const QString& stampId, const QString& quotationId, double priceNew,
                          double priceCancel) {
    const qint64 stamp = modCommon::toWholeNumber(stampId);
    if (noSet(quotationId)) return;
    modCommonDB::gConn().execute(
        QStringLiteral("UPDATE tStampQuotation SET price_market_new_ori=?,price_market_cancel_ori=? "
                       "WHERE stamp_id=? AND quotation_id=?"),
        {priceNew, priceCancel, stamp, modCommon::toWholeNumber(quotationId)});
}

void createStampTheme(const QString& stampId, const QString& themeId) {
    modCommonDB::gConn().execute(QStringLiteral("INSERT INTO tStampTheme(stamp_id,theme_id) VALUES (?,?)"),
                                 {modCommon::toWholeNumber(stampId), modCommon::toWholeNumber(themeId)});
}

void deleteStampTheme(const QString& stampId, const QString& themeId) {
    modCommonDB::gConn().execute(QStringLiteral("DELETE FROM tStampTheme WHERE stamp_id=? AND theme_id=?"),
                                 {modCommon::toWholeNumber(stampId), modCommon::toWholeNumber(themeId)});
}

} // namespace modQuotation

namespace modClass {

bool checkStampQuotationExist(const QString& stampId, const QString& quotationId) {
    const qint64 stamp = modCommon::toWholeNumber(stampId);
    if (noSet(quotationId)) return false;
    return modCommonDB::gConn()
        .scalar(QStringLiteral("SELECT stamp_id FROM tStampQuotation WHERE stamp_id=? AND quotation_id=?"),
                {stamp, modCommon::toWholeNumber(quotationId)})
        .isValid();
}

} // namespace modClass
