// The session file: the signed-in session kept across launches in a JSON file that only
// its owner can read (0600), written whole or not at all. It also keeps, per account address,
// the device proof the server gave at the account's last sign-in on this machine, which outlives
// the session (a sign-out keeps it): sent with the next sign-ins, it gives them a place no guesser
// of the password can take.
#pragma once

#include "platform/backend/BackendSession.h"

#include <QString>

#include <optional>

class SessionStore
{
public:
    // The stored session, or nothing when the file is missing or unreadable. A file that
    // others could read is narrowed to its owner first.
    static std::optional<Session> load(const QString &path);
    // False when the file could not be written; the old file is then left as it was. The
    // device proofs kept stay.
    static bool save(const QString &path, const Session &session);
    // Ends the stored session; the device proofs kept stay.
    static void remove(const QString &path);
    // The device proof kept for the address (compared as the server does), empty when none.
    static QString deviceProof(const QString &path, const QString &email);
    // Keeps the proof for the address in place of any earlier one; false when the file could
    // not be written.
    static bool saveDeviceProof(const QString &path, const QString &email, const QString &proof);
};
