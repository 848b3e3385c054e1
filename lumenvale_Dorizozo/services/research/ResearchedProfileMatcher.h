// Finds the researched profile row of a queued link: by its matching key, then by the profile's
// username, then by a key that is the other one with further whole path segments (a profile and
// its "/details/experience" page). Every step is a look-up, so large queues stay fast.
#pragma once

#include "models/SupabaseProfile.h"

#include <QHash>
#include <QList>
#include <QString>

class ResearchedProfileMatcher
{
public:
    enum class MatchKind { Exact, Username, Partial };

    struct Match
    {
        const SupabaseProfile *row = nullptr;
        MatchKind kind = MatchKind::Exact;
        QString matchedKey; // the username or the row's key that matched
    };

    // A later row with the same key replaces an earlier one.
    explicit ResearchedProfileMatcher(const QList<SupabaseProfile> &rows);

    // key: normalizeLinkedInURLForMatching of the queued link. No row: nullptr.
    Match find(const QString &key) const;

private:
    static QStringList segmentsOf(const QString &key);
    static QString usernameOf(const QStringList &segments);

    QHash<QString, const SupabaseProfile *> m_byKey;
    QHash<QString, const SupabaseProfile *> m_byUsername;
    // Every shorter form of each row's key that ends at a "/", pointing to the first row that has it.
    QHash<QString, QString> m_keyByPrefix;
};
