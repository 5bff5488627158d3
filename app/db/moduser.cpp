#include "app/db/moduser.h"

#include "app/core/clsappinfo.h"
#include "app/core/errortail.h"
#include "app/db/modcommondb.h"

namespace modUser {

bool isAdminUser() {
    return gAppInfo().UserId.toUpper() == QORBEX;
}

QString getUserOwner() {
    return isAdminUser() ? QStringLiteral("S") : QStringLiteral("U");
}

bool checkUserIdExist(const QString& userId) {
    static const QString ctx = QStringLiteral("modUser.checkUserIdExist()");
    try {
        return modCommonDB::gConn()
            .scalar(QStringLiteral("SELECT user_id FROM tUser WHERE user_id=?"), {userId})
            .isValid();
    } catch (const std::exception& e) {
        modCommon::logError(ctx, e);
        return false;
    }
}

} // namespace modUser
