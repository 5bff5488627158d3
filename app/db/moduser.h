// The kinds of logged-in user: the built-in administrator, who owns the shipped catalogue's ids
// and the maintenance commands, and everyone else.
#pragma once

#include "app/core/domainfacts.h"

#include <QString>

namespace modUser {

// The built-in administrator's user id, in upper case.
inline const QString& QORBEX = domain::kAdminUserId;

// True when the logged-in user's id, in upper case, is QORBEX: "qorbex" is the administrator too.
bool isAdminUser();
// The owner code of a user created now: "S" while the built-in administrator is logged in,
// else "U".
QString getUserOwner();
// True when tUser holds a row with that user_id (compared as the login compares it, without
// regard to case), on the shared connection (defined in qv_conn, which no core links). Silent: a
// failure is logged and answers false.
bool checkUserIdExist(const QString& userId);

} // namespace modUser
