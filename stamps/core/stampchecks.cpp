#include "stamps/core/stampchecks.h"

#include "app/core/apperror.h"
#include "app/core/errortail.h"
#include "app/core/modcommon.h"
#include "app/db/modcommondb.h"
#include "app/db/sqltext.h"
#include "classes/core/modclass.h"

namespace modStamp {

bool CheckStampCode(const QString& code) {
    return modCommonDB::existsOr(false, QStringLiteral("modStamp.CheckStampCode()"), [&] {
        return SqlText(QStringLiteral("SELECT 1 FROM tStamp WHERE stamp_code=?"), {code});
    });
}

bool checkStampInOrder(RecordId stampId) {
    return modCommonDB::existsOr(true, QStringLiteral("modStamp.checkStampInOrder()"), [&] {
        return SqlText(QStringLiteral("SELECT 1 FROM tOrderWare WHERE stamp_id=?"), {requireRecordId(stampId)});
    });
}

bool checkClassInOrder(const QList<qint64>& classCodes) {
    return modCommonDB::existsOr(true, QStringLiteral("modStamp.checkClassInOrder()"), [&] {
        // No class is no question: "in use" keeps a caller that lost its subtree from deleting.
        if (classCodes.isEmpty()) throw AppError::invalidArgument();
        const SqlText in = db::inList(classCodes);
        return SqlText(QStringLiteral("SELECT 1 FROM vOrderWare WHERE stamp_class_code ") + in.text, in.params);
    });
}

modClass::DeleteResult deleteStampClass(XArray& array, qint32 classCode, qint32 parentCode) {
    const modClass::SubtreeGuard traded = [](const QList<qint64>& subtree) {
        return checkClassInOrder(subtree) ? modClass::DeleteVerdict::InUse : modClass::DeleteVerdict::Allowed;
    };
    return modClass::deleteClass(QStringLiteral("tStampClass"), array, classCode, parentCode, traded,
                                 QStringLiteral("此类别下的邮品有交易记录，不能删除!"));
}

} // namespace modStamp
