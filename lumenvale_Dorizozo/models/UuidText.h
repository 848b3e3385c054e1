// The text forms of a UUID that backend rows use: canonical 36-character hyphenated text,
// read in either letter case, written upper case (records, "CurrentUserId") or lower case
// (user_id filters), and the per-user keys of the user defaults.
#pragma once

#include <QString>
#include <QUuid>

#include <optional>

class UuidText
{
public:
    // Only the bare 8-4-4-4-12 form; braces, blanks and other lengths are refused.
    static std::optional<QUuid> parse(const QString &text);
    static QString upper(const QUuid &uuid);
    static QString lower(const QUuid &uuid);
    // baseKey as the user defaults keep it for one user: "<baseKey>_<UPPER-CASE UUID>".
    static QString userKey(const QString &baseKey, const QUuid &user);
    static QUuid random();
};
