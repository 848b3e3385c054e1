// Argon2id password hashes (libsodium's crypto_pwhash_str): the only form a password is stored in.
#pragma once

#include <QString>

class PasswordHasher
{
public:
    static bool initialize();
    static QString hash(const QString &password);
    static bool verify(const QString &storedHash, const QString &password);
    // A hash of a random password, made once: checking against it costs what a real check costs.
    static const QString &standInHash();
};
