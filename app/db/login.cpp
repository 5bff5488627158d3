/*
 * Reads and writes tUser rows for the login and the password change: the listed users, the
 * catalogue edition check, matching a typed id and password, the login time and a new password
 * hash. Passwords are matched only through db::verifyPassword against the stored hash, and the
 * split pairs (usersNamed with matchPassword, storedHash with storePasswordHash) let the slow
 * hashing run apart from the queries.
 */
#include "app/db/login.h"

#include "app/core/modcommon.h"
#include "app/db/passwordhash.h"

namespace Login {

QStringList listUsers(db::Connection& conn) {
    db::Recordset rs =
        conn.query(QStringLiteral("SELECT user_id FROM tUser WHERE is_show=? ORDER BY login_time DESC"), {1});
    QStringList ids;
    for (int r = 0; r < rs.rowCount(); ++r)
        ids << rs.text(r, 0);
    return ids;
}

bool catalogMatches(db::Connection& conn) {
    return conn.scalar(QStringLiteral("SELECT count(1) FROM tAppInfo WHERE db_catalog=?"), {QStringLiteral("CN")})
               .toLongLong() > 0;
}

QString authenticate(db::Connection& conn, const QString& typedId, const QString& password) {
    return matchPassword(usersNamed(conn, typedId), password);
}

QList<StoredUser> usersNamed(db::Connection& conn, const QString& typedId) {
    // COLLATE NOCASE can match several stored ids that differ only in case; all are returned, and
    // matchPassword answers the first whose hash the password fits.
    const db::Recordset rs =
        conn.query(QStringLiteral("SELECT user_id, user_pwd FROM tUser WHERE user_id=? COLLATE NOCASE"), {typedId});
    QList<StoredUser> users;
    for (int r = 0; r < rs.rowCount(); ++r)
        users.append({rs.text(r, 0), rs.text(r, 1)});
    return users;
}

QString matchPassword(const QList<StoredUser>& users, const QString& password) {
    for (const StoredUser& user : users)
        if (db::verifyPassword(password, user.hash)) return user.id;
    return QString();
}

bool checkPassword(db::Connection& conn, const QString& userId, const QString& password) {
    return db::verifyPassword(password, storedHash(conn, userId));
}

void recordLoginTime(db::Connection& conn, const QString& userId, const QDateTime& when) {
    conn.execute(QStringLiteral("UPDATE tUser SET login_time=? WHERE user_id=?"),
                 {modCommon::formatDateTime(when), userId});
}

int changePassword(db::Connection& conn, const QString& userId, const QString& newPassword) {
    return storePasswordHash(conn, userId, db::hashPassword(newPassword));
}

QString storedHash(db::Connection& conn, const QString& userId) {
    const db::Recordset rs = conn.query(QStringLiteral("SELECT user_pwd FROM tUser WHERE user_id=?"), {userId});
    // Anything but exactly one row gives an empty hash.
    return rs.rowCount() == 1 ? rs.text(0, 0) : QString();
}

int storePasswordHash(db::Connection& conn, const QString& userId, const QString& hash) {
    return conn.execute(QStringLiteral("UPDATE tUser SET user_pwd=? WHERE user_id=?"), {hash, userId});
}

} // namespace Login
