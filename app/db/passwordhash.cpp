/*
 * Hashes, checks and makes up passwords through libsodium; each function starts the library first.
 * hashPassword turns the password's UTF-8 bytes into a self-describing Argon2id text,
 * verifyPassword checks a password against such a text, and both wipe their UTF-8 copy once the
 * library has read it.
 */
#include "app/db/passwordhash.h"

#include "app/core/apperror.h"

#include <sodium.h>

#include <QByteArray>
#include <cstring>

namespace db {

namespace {

void ensureSodium() {
    // sodium_init is safe to call again; it answers 1 when already started.
    static const int started = sodium_init();
    if (started < 0) throw AppError(7, QStringLiteral("The password library could not start."));
}

} // namespace

QString hashPassword(const QString& plain) {
    ensureSodium();
    QByteArray utf8 = plain.toUtf8();
    char out[crypto_pwhash_STRBYTES];
    const int rc = crypto_pwhash_str(out, utf8.constData(), quint64(utf8.size()), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                                     crypto_pwhash_MEMLIMIT_INTERACTIVE);
    sodium_memzero(utf8.data(), size_t(utf8.size()));
    if (rc != 0) throw AppError(7, QStringLiteral("Out of memory while hashing a password."));
    return QString::fromLatin1(out);
}

bool verifyPassword(const QString& plain, const QString& stored) {
    ensureSodium();
    const QByteArray hash = stored.toLatin1();
    // The stored text must fit with its terminating zero, which the zeroed buffer below supplies.
    if (hash.isEmpty() || hash.size() >= crypto_pwhash_STRBYTES) return false;
    char buffer[crypto_pwhash_STRBYTES] = {};
    std::memcpy(buffer, hash.constData(), size_t(hash.size()));
    QByteArray utf8 = plain.toUtf8();
    const bool ok = crypto_pwhash_str_verify(buffer, utf8.constData(), quint64(utf8.size())) == 0;
    sodium_memzero(utf8.data(), size_t(utf8.size()));
    return ok;
}

QString randomPassword(int length) {
    ensureSodium();
    static const char alphabet[] = "abcdefghijkmnpqrstuvwxyzABCDEFGHJKLMNPQRSTUVWXYZ23456789";
    const uint32_t size = uint32_t(sizeof alphabet - 1);
    QString out;
    out.reserve(length);
    for (int i = 0; i < length; ++i)
        out += QLatin1Char(alphabet[randombytes_uniform(size)]);
    return out;
}

} // namespace db
