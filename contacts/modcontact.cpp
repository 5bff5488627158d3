/*
 * Checks on the global connection gConn that take class codes and a contact id as text. Each check
 * logs a failure under its context and answers true, so a delete or save is refused rather than
 * done on a guess.
 */
#include "contacts/modcontact.h"

#include "app/core/errortail.h"
#include "app/core/modcommon.h"
#include "app/db/modcommondb.h"
#include "classes/modclass.h"

namespace modContact {

bool checkContactClassHasOrder(const QString& classCodeList) {
    static const QString ctx = QStringLiteral("modContact.checkContactClassHasOrder()");
    try {
        // Parsed and written back, so only numbers reach the statement.
        const QString list = modClass::joinCodeList(modClass::parseCodeList(classCodeList));
        return modCommonDB::gConn()
                   .scalar(QStringLiteral("SELECT COUNT(1) FROM vOrder WHERE contact_class_code IN (") +
                           list + QLatin1Char(')'))
                   .toLongLong() != 0;
    } catch (const std::exception& e) {
        modCommon::logError(ctx, e);
        return true;
    }
}

bool checkContactNameExist(const QString& name) {
    static const QString ctx = QStringLiteral("modContact.checkContactNameExist()");
    try {
        return modCommonDB::gConn()
            .scalar(QStringLiteral("SELECT contact_name FROM tContact WHERE contact_name=? LIMIT 1"), {name})
            .isValid();
    } catch (const std::exception& e) {
        modCommon::logError(ctx, e);
        return true;
    }
}

bool checkContactHasOrder(const QString& contactId) {
    static const QString ctx = QStringLiteral("modContact.checkContactHasOrder()");
    try {
        // A text that is not a whole number throws, and the catch answers true.
        const qint64 id = modCommon::toWholeNumber(contactId);
        return modCommonDB::gConn()
                   .scalar(QStringLiteral("SELECT count(1) FROM tOrder WHERE contact_id = ?"), {id})
                   .toLongLong() != 0;
    } catch (const std::exception& e) {
        modCommon::logError(ctx, e);
        return true;
    }
}

modClass::DeleteResult deleteContactClass(XArray& array, qint32 classCode, qint32 parentCode) {
    const modClass::SubtreeGuard ordered = [](const QList<qint64>& subtree) {
        // The subtree's codes are joined to text here and parsed back inside the check.
        return checkContactClassHasOrder(modClass::joinCodeList(subtree)) ? modClass::DeleteVerdict::InUse
                                                                          : modClass::DeleteVerdict::Allowed;
    };
    return modClass::deleteClass(QStringLiteral("tContactClass"), array, classCode, parentCode, ordered,
                                 QStringLiteral("此类别下的联系人有交易记录，不能删除!"));
}

} // namespace modContact
