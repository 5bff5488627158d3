#include "contacts/core/modcontact.h"

#include "app/core/errortail.h"
#include "app/core/modcommon.h"
#include "app/db/modcommondb.h"
#include "classes/core/modclass.h"

namespace modContact {

bool checkContactClassHasOrder(const QString& classCodeList) {
    return modCommonDB::existsOr(true, QStringLiteral("modContact.checkContactClassHasOrder()"), [&] {
        // Parsed and written back, so only numbers reach the statement.
        const QString list = modClass::joinCodeList(modClass::parseCodeList(classCodeList));
        return SqlText(QStringLiteral("SELECT 1 FROM vOrder WHERE contact_class_code IN (") + list +
                       QLatin1Char(')'));
    });
}

bool checkContactNameExist(const QString& name) {
    return modCommonDB::existsOr(true, QStringLiteral("modContact.checkContactNameExist()"), [&] {
        return SqlText(QStringLiteral("SELECT 1 FROM tContact WHERE contact_name=?"), {name});
    });
}

bool checkContactHasOrder(const QString& contactId) {
    return modCommonDB::existsOr(true, QStringLiteral("modContact.checkContactHasOrder()"), [&] {
        return SqlText(QStringLiteral("SELECT 1 FROM tOrder WHERE contact_id=?"),
                       {modCommon::toWholeNumber(contactId)});
    });
}

modClass::DeleteResult deleteContactClass(XArray& array, qint32 classCode, qint32 parentCode) {
    const modClass::SubtreeGuard ordered = [](const QList<qint64>& subtree) {
        return checkContactClassHasOrder(modClass::joinCodeList(subtree)) ? modClass::DeleteVerdict::InUse
                                                                          : modClass::DeleteVerdict::Allowed;
    };
    return modClass::deleteClass(QStringLiteral("tContactClass"), array, classCode, parentCode, ordered,
                                 QStringLiteral("此类别下的联系人有交易记录，不能删除!"));
}

} // namespace modContact
