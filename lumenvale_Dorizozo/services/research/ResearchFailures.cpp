/*
 * Holds ready-worded reasons in an in-memory hash that starts empty with the process. A link has
 * at most one reason per account: recording again replaces it, and both writers emit changed() so
 * that listeners can ask reasonOf again. With no user, nothing is stored, found or removed.
 */
#include "services/research/ResearchFailures.h"

#include "services/failure/FailureWords.h"

ResearchFailures &ResearchFailures::shared()
{
    static ResearchFailures failures;
    return failures;
}

QString ResearchFailures::keyOf(const QUuid &user, const QString &link)
{
    // The line break keeps the account and the link apart in the single key.
    return user.toString(QUuid::WithoutBraces) + QLatin1Char('\n') + link;
}

std::optional<QString> ResearchFailures::reasonOf(const std::optional<QUuid> &user, const QString &link) const
{
    if (!user)
        return std::nullopt;
    const auto found = m_reasons.constFind(keyOf(*user, link));
    return found == m_reasons.cend() ? std::nullopt : std::optional<QString>(*found);
}

void ResearchFailures::record(const std::optional<QUuid> &user, const QString &link, const Failure &failure)
{
    if (!user)
        return;
    // Worded once here: the rows that show it are painted often.
    m_reasons.insert(keyOf(*user, link),
                     FailureWords::reason({.failed = rowOpening + QStringLiteral(" for ") + link, .retry = QStringLiteral("start the research again")},
                                          failure));
    Q_EMIT changed();
}

void ResearchFailures::forget(const std::optional<QUuid> &user, const QString &link)
{
    if (user && m_reasons.remove(keyOf(*user, link)) > 0)
        Q_EMIT changed();
}
