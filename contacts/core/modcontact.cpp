#include "contacts/core/modcontact.h"

#include "app/core/apperror.h"
#include "app/core/errortail.h"
#include "app/core/modcommon.h"
#include "app/db/modcommondb.h"
#include "app/db/sqltext.h"
#include "classes/core/modclass.h"

namespace modContact {

bool checkContactClassHasOrder(const QList<qint64>& classCodes) {
    return modCommonDB::existsOr(true, QStringLiteral("modContact.checkContactClassHasOrder()"), [&] {
        // No class is no question: "in use" keeps a caller that lost its subtree from deleting.
        if (classCodes.isEmpty()) throw AppError::invalidArgument();
        const SqlText in = db::inList(classCodes);
        return SqlText(QStringLiteral("SELECT 1 FROM vOrder WHERE contact_class_code ") + in.text, in.params);
    });
}

bool checkContactNameExist(const QString& name) {
    return modCommonDB::existsOr(true, QStringLiteral("modContact.checkContactNameExist()"), [&] {
        return SqlText(QStringLiteral("SELECT 1 FROM tContact WHERE contact_name=?"), {name});
    });
}

bool checkContactHasOrder(RecordId contactId) {
    return modCommonDB::existsOr(true, QStringLiteral("modContact.checkContactHasOrder()"), [&] {
        return SqlText(QStringLiteral("SELECT 1 FROM tOrder WHERE contact_id=?"), {requireRecordId(contactId)});
    });
}

modClass::DeleteResult deleteContactClass(XArray& array, qint32 classCode, qint32 parentCode) {
    const modClass::SubtreeGuard ordered = [](const QList<qint64>& subtree) {
        return checkContactClassHasOrder(subtree) ? modClass::DeleteVerdict::InUse : modClass::DeleteVerdict::Allowed;
    };
    return modClass::deleteClass(QStringLiteral("tContactClass"), array, classCode, parentCode, ordered,
                                 QStringLiteral("此类别下的联系人有交易记录，不能删除!"));
}

} // namespace modContact
