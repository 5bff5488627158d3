/*
 * Tells the built-in administrator from other users by the logged-in id, and gives a new user's
 * owner code accordingly.
 */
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

} // namespace modUser
