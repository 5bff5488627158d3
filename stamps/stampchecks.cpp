/*
 * Answers stamp and class questions on the shared connection: whether a code is taken, whether a
 * stamp or any class in a code list is named on order lines, and whether a class subtree may be
 * deleted. Each check logs a failure under its own context name. The code check then answers
 * false, while the order checks answer true, so a failed read counts as traded and blocks the
 * delete. deleteStampClass hands checkClassInOrder to the shared class delete as its guard over
 * the subtree's codes.
 */
#include "stamps/stampchecks.h"

#include "app/core/apperror.h"
#include "app/core/errortail.h"
#include "app/core/modcommon.h"
#include "app/db/modcommondb.h"
#include "classes/modclass.h"

namespace modStamp {

// LIMIT 1 stops at the first match; with no matching row the scalar is invalid, which answers
// false.
bool CheckStampCode(const QString& code) {
    static const QString ctx = QStringLiteral("modStamp.CheckStampCode()");
    try {
        return modCommonDB::gConn()
            .scalar(QStringLiteral("SELECT stamp_code FROM tStamp WHERE stamp_code=? LIMIT 1"), {code})
            .isValid();
    } catch (const std::exception& e) {
        modCommon::logError(ctx, e);
        return false;
    }
}

bool checkStampInOrder(const QString& stampId) {
    static const QString ctx = QStringLiteral("modStamp.checkStampInOrder()");
    try {
        const qint64 id = modCommon::toWholeNumber(stampId);
        // Any count above zero means at least one order line names the stamp.
        return modCommonDB::gConn()
                   .scalar(QStringLiteral("SELECT count(1) FROM tOrderWare WHERE stamp_id = ?"), {id})
                   .toLongLong() != 0;
    } catch (const std::exception& e) {
        modCommon::logError(ctx, e);
        // A failed read answers true, so the stamp is treated as traded.
        return true;
    }
}

bool checkClassInOrder(const QString& classCodeList) {
    static const QString ctx = QStringLiteral("modStamp.checkClassInOrder()");
    try {
        // Parsed and written back, so only numbers reach the statement.
        const QString list = modClass::joinCodeList(modClass::parseCodeList(classCodeList));
        return modCommonDB::gConn()
                   .scalar(QStringLiteral("SELECT COUNT(1) FROM vOrderWare WHERE stamp_class_code IN (") +
                           list + QLatin1Char(')'))
                   .toLongLong() != 0;
    } catch (const std::exception& e) {
        modCommon::logError(ctx, e);
        return true;
    }
}

// The guard gets the codes of the class and its subclasses and joins them back into a list; one
// order line in vOrderWare under any of them gives InUse, and deleteClass refuses with the message
// passed.
modClass::DeleteResult deleteStampClass(XArray& array, qint32 classCode, qint32 parentCode) {
    const modClass::SubtreeGuard traded = [](const QList<qint64>& subtree) {
        return checkClassInOrder(modClass::joinCodeList(subtree)) ? modClass::DeleteVerdict::InUse
                                                                  : modClass::DeleteVerdict::Allowed;
    };
    return modClass::deleteClass(QStringLiteral("tStampClass"), array, classCode, parentCode, traded,
                                 QStringLiteral("此类别下的邮品有交易记录，不能删除!"));
}

} // namespace modStamp
