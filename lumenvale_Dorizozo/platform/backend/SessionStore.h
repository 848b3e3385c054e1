// The session file: the signed-in session kept across launches in a JSON file that only
// its owner can read (0600), written whole or not at all.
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
    // False when the file could not be written; the old file is then left as it was.
    static bool save(const QString &path, const Session &session);
    static void remove(const QString &path);
};
