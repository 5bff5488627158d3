// Password hashes for tUser.user_pwd: Argon2id through libsodium's crypto_pwhash_str with the
// interactive limits, so the data file never holds a password in clear. The stored text carries
// its own salt and parameters.
#pragma once

#include <QString>

namespace db {

// Throws AppError when the library cannot start or the hash cannot be made (out of memory).
QString hashPassword(const QString& plain);
// True when plain matches the stored hash; false for a wrong password and for a stored text
// that is not a hash at all.
bool verifyPassword(const QString& plain, const QString& stored);

// A random password of the given length from letters and digits that cannot be mistaken for one
// another (no 0/O, 1/l/I).
QString randomPassword(int length);

} // namespace db
