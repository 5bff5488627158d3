#include "admin/core/useradmin.h"

#include "app/core/boxtext.h"
#include "app/core/clsappinfo.h"
#include "app/core/clslangchs.h"
#include "app/core/modcommon.h"
#include "app/db/moduser.h"
#include "app/db/passwordhash.h"

namespace UserAdmin {

namespace {

bool sameId(const QString& a, const QString& b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

bool isSystemOwner(const QString& owner) {
    return owner.toUpper() == QLatin1String("S");
}

// Another row holds the id (the data file compares without regard to case). The built-in
// administrator's id is taken even where his row is missing: whoever held it would be treated
// as the administrator.
// Ids are compared as they are stored (boxText::storedName): an id written before the boxes
// trimmed it (" quorvel ") is the id it looks like.
bool idTaken(db::Connection& conn, const QString& id) {
    if (sameId(id, modUser::QORBEX)) return true;
    const db::Recordset rs = conn.query(QStringLiteral("SELECT user_id FROM tUser"), {});
    for (int row = 0; row < rs.rowCount(); ++row) {
        if (sameId(boxText::storedName(rs.text(row, 0)), id)) return true;
    }
    return false;
}

} // namespace

Actor currentActor() {
    return Actor{gAppInfo().UserId, modUser::isAdminUser()};
}

QString verdictText(Verdict verdict) {
    switch (verdict) {
    case Verdict::Done:
    case Verdict::Unchanged:
        return QString();
    case Verdict::IdBlank:
        return gLang().ERR_USER_ID_MUST_NOT_BLANK;
    case Verdict::IdExists:
        return gLang().ERR_USER_ID_EXIST;
    case Verdict::PasswordBlank:
        return gLang().ERR_PASSWORD_MUST_NOT_BLANK;
    case Verdict::NotFound:
        return QStringLiteral("记录不存在！");
    case Verdict::SystemUserDelete:
        return gLang().ERR_CANT_DELETE_SYSUSER;
    case Verdict::OtherSystemUser:
        return QStringLiteral("只有系统管理员才能修改其他系统用户的用户名或密码!");
    case Verdict::LoggedInDelete:
        return QStringLiteral("您不能删除当前登录的用户!");
    case Verdict::LoggedInRename:
        return QStringLiteral("您不能修改当前登录用户的用户名!");
    case Verdict::ChangedElsewhere:
        return db::kRecordChangedElsewhere;
    }
    return QString();
}

bool concernsPassword(Verdict verdict) {
    return verdict == Verdict::PasswordBlank;
}

db::Recordset listUsers(db::Connection& conn) {
    return conn.query(QStringLiteral("SELECT user_id,is_show,login_time,owner FROM tUser "
                                     "WHERE user_id<>? ORDER BY user_id"),
                      {modUser::QORBEX});
}

std::optional<UserRow> loadUser(db::Connection& conn, const QString& id) {
    const db::Recordset rs =
        conn.query(QStringLiteral("SELECT user_id,is_show,login_time,owner FROM tUser WHERE user_id=?"), {id});
    if (rs.rowCount() == 0) return std::nullopt;
    return UserRow{rs.text(0, 0), rs.value(0, 1).toLongLong() != 0, rs.text(0, 2), rs.text(0, 3)};
}

Verdict addUser(db::Connection& conn, const Actor& actor, const UserInput& typed, const QString& passwordHash) {
    const UserInput input{boxText::storedName(typed.id), typed.password, typed.isShow};
    if (input.id.isEmpty()) return Verdict::IdBlank;
    if (idTaken(conn, input.id)) return Verdict::IdExists;
    // Blanks only would be refused at the login, so such a user could never log in.
    if (modCommon::isBlank(input.password)) return Verdict::PasswordBlank;
    conn.execute(QStringLiteral("INSERT INTO tUser (user_id,user_pwd,is_show,login_time,owner) VALUES (?,?,?,?,?)"),
                 {input.id, passwordHash.isEmpty() ? db::hashPassword(input.password) : passwordHash,
                  input.isShow ? 1 : 0, QString(""), actor.isAdmin ? QStringLiteral("S") : QStringLiteral("U")});
    return Verdict::Done;
}

Verdict modifyUser(db::Connection& conn, const Actor& actor, const QString& loadedId, const UserInput& typed,
                   const db::RowSnapshot& loaded, const QString& passwordHash) {
    const UserInput input{boxText::storedName(typed.id), typed.password, typed.isShow};
    if (input.id.isEmpty()) return Verdict::IdBlank;
    // Exact comparison: a change of letter case only is a new id, and the existence test then
    // finds the user's own row.
    const bool renamed = input.id != loadedId;
    db::Transaction tx(conn);
    if (renamed && idTaken(conn, input.id)) return Verdict::IdExists;
    const bool newPassword = !input.password.isEmpty();
    if (newPassword && modCommon::isBlank(input.password)) return Verdict::PasswordBlank;

    const std::optional<UserRow> row = loadUser(conn, loadedId);
    if (!row) return Verdict::NotFound;
    if (!renamed && !newPassword && input.isShow == row->isShow) return Verdict::Unchanged;
    // The id and the flag are written as the window holds them, so a change another copy made
    // meanwhile would silently go back to what this window read.
    if (loaded.isTaken()) {
        const db::RowSnapshot::Verdict verdict = loaded.compare(conn);
        if (verdict == db::RowSnapshot::Verdict::Gone) return Verdict::NotFound;
        if (verdict == db::RowSnapshot::Verdict::Changed) return Verdict::ChangedElsewhere;
    }

    const bool self = sameId(row->id, actor.userId);
    if (self && renamed) return Verdict::LoggedInRename;
    if (!self && !actor.isAdmin && isSystemOwner(row->owner) && (renamed || newPassword))
        return Verdict::OtherSystemUser;

    QString sql = QStringLiteral("UPDATE tUser SET user_id=?,is_show=?");
    QVariantList params{input.id, input.isShow ? 1 : 0};
    if (newPassword) {
        sql += QStringLiteral(",user_pwd=?");
        params << (passwordHash.isEmpty() ? db::hashPassword(input.password) : passwordHash);
    }
    sql += QStringLiteral(" WHERE user_id=?");
    params << row->id;
    if (conn.execute(sql, params) == 0) return Verdict::NotFound;
    tx.commit();
    return Verdict::Done;
}

db::RowSnapshot readStored(db::Connection& conn, const QString& id) {
    db::RowSnapshot s;
    s.read(conn, QStringLiteral("SELECT user_id,is_show,login_time,owner FROM tUser WHERE user_id=?"), {id});
    return s;
}

Verdict checkDelete(db::Connection& conn, const Actor& actor, const QString& id) {
    const std::optional<UserRow> row = loadUser(conn, id);
    if (!row) return Verdict::NotFound;
    if (isSystemOwner(row->owner) && !actor.isAdmin) return Verdict::SystemUserDelete;
    if (sameId(row->id, actor.userId)) return Verdict::LoggedInDelete;
    return Verdict::Done;
}

Verdict deleteUser(db::Connection& conn, const Actor& actor, const QString& id) {
    const Verdict verdict = checkDelete(conn, actor, id);
    if (verdict != Verdict::Done) return verdict;
    return conn.execute(QStringLiteral("DELETE FROM tUser WHERE user_id=?"), {id}) > 0 ? Verdict::Done
                                                                                       : Verdict::NotFound;
}

} // namespace UserAdmin
