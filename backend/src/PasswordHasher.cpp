/*
 * Wraps libsodium's password hashing; the library must be initialized before the other calls.
 */
#include "PasswordHasher.h"

#include <sodium.h>

bool PasswordHasher::initialize() { return sodium_init() >= 0; }

// Returns an empty string when hashing fails, for instance for lack of memory. The result carries
// its own salt and cost settings, so checking needs nothing else.
QString PasswordHasher::hash(const QString &password)
{
    const QByteArray utf8 = password.toUtf8();
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str_alg(out, utf8.constData(), quint64(utf8.size()), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                              crypto_pwhash_MEMLIMIT_INTERACTIVE, crypto_pwhash_ALG_ARGON2ID13) != 0)
        return {};
    return QString::fromLatin1(out);
}

bool PasswordHasher::verify(const QString &storedHash, const QString &password)
{
    const QByteArray stored = storedHash.toLatin1();
    const QByteArray utf8 = password.toUtf8();
    return !stored.isEmpty()
        && crypto_pwhash_str_verify(stored.constData(), utf8.constData(), quint64(utf8.size())) == 0;
}

const QString &PasswordHasher::standInHash()
{
    // A function-local static is initialized once even when several threads arrive together; the
    // later ones wait for the hash.
    static const QString hashed = [] {
        QByteArray random(32, Qt::Uninitialized);
        randombytes_buf(random.data(), size_t(random.size()));
        return hash(QString::fromLatin1(random.toBase64()));
    }();
    return hashed;
}
