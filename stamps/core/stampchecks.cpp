#include "stamps/core/stampchecks.h"

#include "app/core/apperror.h"
#include "app/core/errortail.h"
#include "app/core/modcommon.h"
#include "app/db/modcommondb.h"
#include "app/db/sqltext.h"
#include "app/db/storednames.h"
#include "classes/core/modclass.h"

namespace modStamp {

bool CheckStampCode(db::Connection& conn, const QString& code) {
    try {
        return !db::rowsNamed(conn, QStringLiteral("tStamp"), QStringLiteral("stamp_id"), QStringLiteral("stamp_code"),
                              code, 1)
                    .isEmpty();
    } catch (const std::exception& e) {
        modCommon::logError(QStringLiteral("modStamp.CheckStampCode()"), e);
        return false;
    }
}

bool checkStampInOrder(db::Connection& conn, RecordId stampId) {
    return modCommonDB::existsOr(conn, true, QStringLiteral("modStamp.checkStampInOrder()"), [&] {
        return SqlText(QStringLiteral("SELECT 1 FROM tOrderWare WHERE stamp_id=?"), {requireRecordId(stampId)});
    });
}

bool checkClassInOrder(db::Connection& conn, const QList<qint64>& classCodes) {
    return modCommonDB::existsOr(conn, true, QStringLiteral("modStamp.checkClassInOrder()"), [&] {
        // No class is no question: "in use" keeps a caller that lost its subtree from deleting.
        if (classCodes.isEmpty()) throw AppError::invalidArgument();
        const SqlText in = db::inList(classCodes);
        // From the class's stamps to their lines through the two indexes: the view would walk every
        // order line of the file to find a class of thousands of stamps unused.
        return SqlText(QStringLiteral("SELECT 1 FROM tStamp s WHERE s.stamp_class_code ") + in.text +
                           QStringLiteral(" AND EXISTS (SELECT 1 FROM tOrderWare w WHERE w.stamp_id=s.stamp_id)"),
                       in.params);
    });
}

modClass::DeleteResult deleteStampClass(db::Connection& conn, XArray& array, qint32 classCode, qint32 parentCode,
                                        const db::StepListener& steps) {
    const modClass::SubtreeGuard traded = [&conn](const QList<qint64>& subtree) {
        return checkClassInOrder(conn, subtree) ? modClass::DeleteVerdict::InUse : modClass::DeleteVerdict::Allowed;
    };
    return modClass::deleteClass(conn, QStringLiteral("tStampClass"), array, classCode, parentCode, traded,
                                 QStringLiteral("此类别下的邮品有交易记录，不能删除!"), steps);
}

} // namespace modStamp
