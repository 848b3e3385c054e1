#include "services/research/ResearchedProfileMatcher.h"

#include "services/research/LinkedInLinkNormalizers.h"

namespace {

// Keys shorter than domain, kind and handle ("linkedin.com/in/ada") name no one in particular
// and never match another key by extension.
constexpr qsizetype shortestPartialKeySegments = 3;

} // namespace

ResearchedProfileMatcher::ResearchedProfileMatcher(const QList<SupabaseProfile> &rows)
{
    m_byKey.reserve(rows.size());
    for (const SupabaseProfile &row : rows) {
        const QString key = normalizeLinkedInURLForMatching(row.profile_url);
        m_byKey.insert(key, &row);
        const QStringList segments = segmentsOf(key);
        const QString username = usernameOf(segments);
        if (!username.isEmpty())
            m_byUsername.insert(username, &row);
        QString prefix;
        for (qsizetype index = 0; index + 1 < segments.size(); ++index) {
            prefix += (index == 0 ? QString() : QStringLiteral("/")) + segments[index];
            if (index + 1 >= shortestPartialKeySegments && !m_keyByPrefix.contains(prefix))
                m_keyByPrefix.insert(prefix, key);
        }
    }
}

QStringList ResearchedProfileMatcher::segmentsOf(const QString &key)
{
    return key.split(QLatin1Char('/'), Qt::SkipEmptyParts);
}

// Only a profile path ("linkedin.com/in/<username>") has a username: the last segment of a
// details page ("experience") or of a company page names no person.
QString ResearchedProfileMatcher::usernameOf(const QStringList &segments)
{
    if (segments.size() < 2 || segments[segments.size() - 2] != QLatin1String("in"))
        return {};
    return segments.last();
}

ResearchedProfileMatcher::Match ResearchedProfileMatcher::find(const QString &key) const
{
    if (const SupabaseProfile *row = m_byKey.value(key))
        return {row, MatchKind::Exact, key};
    const QStringList segments = segmentsOf(key);
    const QString username = usernameOf(segments);
    if (const SupabaseProfile *row = username.isEmpty() ? nullptr : m_byUsername.value(username))
        return {row, MatchKind::Username, username};

    // A row key that the queued key extends by whole segments (the queued link is a details page).
    QString prefix = segments.join(QLatin1Char('/'));
    for (qsizetype count = segments.size() - 1; count >= shortestPartialKeySegments; --count) {
        prefix.truncate(prefix.lastIndexOf(QLatin1Char('/')));
        if (const SupabaseProfile *row = m_byKey.value(prefix))
            return {row, MatchKind::Partial, prefix};
    }
    // A row key that extends the queued key (the row is a details page of the queued profile).
    if (segments.size() >= shortestPartialKeySegments) {
        const auto extended = m_keyByPrefix.constFind(segments.join(QLatin1Char('/')));
        if (extended != m_keyByPrefix.cend())
            return {m_byKey.value(*extended), MatchKind::Partial, *extended};
    }
    return {};
}
