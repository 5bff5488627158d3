/*
 * Guard checks on a caller's connection for saving and deleting contacts and classes. Each check
 * passes true as the fallback to existsOr or answers true in its own catch, so a failure reads as
 * "in use" or "name taken". deleteContactClass feeds checkContactClassHasOrder to
 * modClass::deleteClass as the subtree guard.
 */
#include "contacts/core/modcontact.h"

#include "app/core/apperror.h"
#include "app/core/errortail.h"
#include "app/core/modcommon.h"
#include "app/db/modcommondb.h"
#include "app/db/sqltext.h"
#include "app/db/storednames.h"
#include "classes/core/modclass.h"

namespace modContact {

bool checkContactClassHasOrder(db::Connection& conn, const QList<qint64>& classCodes) {
    return modCommonDB::existsOr(conn, true, QStringLiteral("modContact.checkContactClassHasOrder()"), [&] {
        // No class is no question: "in use" keeps a caller that lost its subtree from deleting.
        if (classCodes.isEmpty()) throw AppError::invalidArgument();
        const SqlText in = db::inList(classCodes);
        return SqlText(QStringLiteral("SELECT 1 FROM vOrder WHERE contact_class_code ") + in.text, in.params);
    });
}

bool checkContactNameExist(db::Connection& conn, const QString& name) {
    try {
        return !db::rowsNamed(conn, QStringLiteral("tContact"), QStringLiteral("contact_id"),
                              QStringLiteral("contact_name"), name, 1)
                    .isEmpty();
    } catch (const std::exception& e) {
        modCommon::logError(QStringLiteral("modContact.checkContactNameExist()"), e);
        // A failed lookup answers true, so the caller treats the name as taken.
        return true;
    }
}

bool checkContactHasOrder(db::Connection& conn, RecordId contactId) {
    return modCommonDB::existsOr(conn, true, QStringLiteral("modContact.checkContactHasOrder()"), [&] {
        // Any throw from requireRecordId happens inside the builder and gets the fallback answer
        // true.
        return SqlText(QStringLiteral("SELECT 1 FROM tOrder WHERE contact_id=?"), {requireRecordId(contactId)});
    });
}

modClass::DeleteResult deleteContactClass(db::Connection& conn, XArray& array, qint32 classCode, qint32 parentCode,
                                          const db::StepListener& steps) {
    // deleteClass hands this guard the subtree's codes. A true answer, a failed check included,
    // gives InUse, and the delete is refused with the warning text.
    const modClass::SubtreeGuard ordered = [&conn](const QList<qint64>& subtree) {
        return checkContactClassHasOrder(conn, subtree) ? modClass::DeleteVerdict::InUse
                                                        : modClass::DeleteVerdict::Allowed;
    };
    return modClass::deleteClass(conn, QStringLiteral("tContactClass"), array, classCode, parentCode, ordered,
                                 QStringLiteral("此类别下的联系人有交易记录，不能删除!"), steps);
}

} // namespace modContact
