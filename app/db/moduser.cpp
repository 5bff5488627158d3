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
    return modCommonDB::existsOr(false, QStringLiteral("modUser.checkUserIdExist()"), [&] {
        return SqlText(QStringLiteral("SELECT 1 FROM tUser WHERE user_id=?"), {userId});
    });
}

} // namespace modUser
