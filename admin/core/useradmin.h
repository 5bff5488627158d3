// What the user window asks of tUser, apart from the window: the list, one user, and adding,
// changing and deleting users under the rules that decide who may do what.
//
// Nothing here reads user_pwd: the list and a loaded user carry no password, and a typed
// password is stored only as its hash. Ids are bound, and compared as the data file compares
// them, without regard to letter case.
//
// The rules, for the logged-in user (the actor):
//  - a user of owner "S" (a system user) is deleted only by the built-in administrator;
//  - the id or password of another "S" user is changed only by the built-in administrator;
//    anyone may change his own password and login-list flag;
//  - nobody deletes or renames the user who is logged in;
//  - a new user gets owner "S" when the built-in administrator adds him, else "U".
#pragma once

#include "app/db/connection.h"
#include "app/db/recordset.h"
#include "app/db/rowsnapshot.h"

#include <QString>
#include <optional>

namespace UserAdmin {

// The logged-in user the rules are decided for.
struct Actor {
    QString userId;
    bool isAdmin = false; // the built-in administrator
};
// The actor of the current run (gAppInfo's user id).
Actor currentActor();

// One user as the window shows him: never his password.
struct UserRow {
    QString id;
    bool isShow = true;
    QString loginTime;
    QString owner;
};

// The fields as typed. On a change an empty password keeps the stored one.
struct UserInput {
    QString id;
    QString password;
    bool isShow = true;
};

enum class Verdict {
    Done,             // written
    Unchanged,        // a change that changes nothing: nothing written
    IdBlank,          // "请输入用户名!"
    IdExists,         // "此用户名已存在!"
    PasswordBlank,    // "请输入密码!"
    NotFound,         // the user's row is gone
    SystemUserDelete, // "您不能删除系统用户!"
    OtherSystemUser,  // another "S" user's id or password, by anyone but the administrator
    LoggedInDelete,   // the logged-in user himself
    LoggedInRename,
    ChangedElsewhere, // another copy of the program changed the user since the window read him
};

// The warning a refusal shows; "" for Done and Unchanged.
QString verdictText(Verdict verdict);
// True for the refusals that concern the password box (the window puts the focus there).
bool concernsPassword(Verdict verdict);

// Every user but the built-in administrator, by id, with the columns user_id, is_show,
// login_time and owner.
db::Recordset listUsers(db::Connection& conn);
std::optional<UserRow> loadUser(db::Connection& conn, const QString& id);

// passwordHash: the typed password's hash made beforehand (beside a window: it takes up to a
// second); made here when empty.
Verdict addUser(db::Connection& conn, const Actor& actor, const UserInput& input,
                const QString& passwordHash = QString());
// Changes the user loaded as loadedId to the input, in one transaction. loaded: the user as the
// window read him (readStored); one whose row another copy of the program changed since in a
// column the window shows is not written (ChangedElsewhere), one deleted meanwhile is NotFound.
// passwordHash as for addUser.
Verdict modifyUser(db::Connection& conn, const Actor& actor, const QString& loadedId, const UserInput& input,
                   const db::RowSnapshot& loaded = {}, const QString& passwordHash = QString());
// What a change of the user writes over, as the file holds it now: every column the window shows
// (his id, login-list flag and last login in the list, his owner, on which the rules decide). Not
// his password: the window never reads it, and a typed one is meant to replace whatever is
// stored. Throws what the engine throws.
db::RowSnapshot readStored(db::Connection& conn, const QString& id);
// Whether the actor may delete the user, without deleting; Done when he may.
Verdict checkDelete(db::Connection& conn, const Actor& actor, const QString& id);
Verdict deleteUser(db::Connection& conn, const Actor& actor, const QString& id);

} // namespace UserAdmin
