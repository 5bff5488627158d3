// What the login and the password change ask of the data file, apart from their windows.
//
// Passwords are kept as salted hashes: the user id is matched without regard to case, as the
// data file compares texts, and the password letter for letter against the hash.
#pragma once

#include "app/db/connection.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

namespace Login {

// The ids of the users offered in the login list, last login first; users who never logged in
// come last.
QStringList listUsers(db::Connection& conn);

// True when the data file belongs to this catalogue edition (a tAppInfo row "CN").
bool catalogMatches(db::Connection& conn);

// The user id as stored when the typed id and password match a user; empty otherwise.
QString authenticate(db::Connection& conn, const QString& typedId, const QString& password);
// The same in two steps, for a window that matches the password beside its thread (a hash takes
// up to a second): the users the typed id may name with their stored hashes, read from the data
// file; then, without it, the id of the first whose hash the password matches (empty for none).
struct StoredUser {
    QString id, hash;
};
QList<StoredUser> usersNamed(db::Connection& conn, const QString& typedId);
QString matchPassword(const QList<StoredUser>& users, const QString& password);

// True when password matches the hash stored for the user (the id as stored). The program keeps
// no clear copy of a password after the login, so the password change asks the data file.
bool checkPassword(db::Connection& conn, const QString& userId, const QString& password);

// Writes the login time of the user.
void recordLoginTime(db::Connection& conn, const QString& userId, const QDateTime& when);

// Stores the hash of a new password for the user; answers the number of rows changed (0 when
// the user's row no longer exists).
int changePassword(db::Connection& conn, const QString& userId, const QString& newPassword);
// The same two in steps, for a window that hashes beside its thread: the user's stored hash (the id
// as stored; empty when there is no such user), and storing a hash made beforehand.
QString storedHash(db::Connection& conn, const QString& userId);
int storePasswordHash(db::Connection& conn, const QString& userId, const QString& hash);

} // namespace Login
