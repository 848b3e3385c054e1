/*
 * Turns backend rows into normalised links and checks queue entries or investors against sets of
 * keys. Two kinds of comparison live side by side: removeAlreadyProcessed normalises each queue
 * link before the lookup, while the filters built on researchListFilter compare the key exactly as
 * the record holds it. No state is kept between calls, and only removeAlreadyProcessed changes the
 * list it is given.
 */
#include "services/research/ResearchQueueLists.h"

#include "services/infra/ConsoleLine.h"
#include "services/research/LinkedInLinkNormalizers.h"

namespace {

// An absent value and an empty one count the same; a value of spaces alone still counts as text.
bool hasListText(const std::optional<QString> &value)
{
    return value && !value->isEmpty();
}

// Both fields are lower-cased first, so the phrases searched for must stay in lower case or they
// would never match. An absent field becomes an empty string, which contains none of them.
bool marksMissingProfile(const ProfileNotFoundCheck &row)
{
    const QString name = row.name.value_or(QString()).toLower();
    const QString headline = row.headline.value_or(QString()).toLower();
    return name.contains(QStringLiteral("profile not found"))
        || headline.contains(QStringLiteral("linkedin profile no longer exists"))
        || headline.contains(QStringLiteral("profile no longer available"));
}

template<typename Record, typename Key>
QList<Record> researchListFilter(const QList<Record> &records, Key key, bool wantedInSet, const QSet<QString> &set)
{
    QList<Record> kept;
    for (const Record &record : records) {
        // With keys A, B, A and the set {A}, wantedInSet true keeps both A records and false keeps
        // B: order and duplicates survive.
        if (set.contains(key(record)) == wantedInSet)
            kept.append(record);
    }
    return kept;
}

QString queueLinkOf(const InvestorData &entry)
{
    return entry.linkedinLink;
}

} // namespace

QStringList ResearchQueueLists::processedProfileURLs(const QList<ProcessedInvestorCheck> &rows)
{
    QStringList links;
    for (const ProcessedInvestorCheck &row : rows) {
        if (hasListText(row.profile_url) && hasListText(row.reason))
            links.append(normalizeLinkedInURL(*row.profile_url));
    }
    return links;
}

QStringList ResearchQueueLists::profileNotFoundURLs(const QList<ProfileNotFoundCheck> &rows)
{
    QStringList links;
    for (const ProfileNotFoundCheck &row : rows) {
        if (hasListText(row.profile_url) && marksMissingProfile(row))
            links.append(normalizeLinkedInURL(*row.profile_url));
    }
    return links;
}

void ResearchQueueLists::removeAlreadyProcessed(QList<InvestorData> &queue, const QSet<QString> &processedLinks)
{
    // Only the entry's side is normalised here, so processedLinks must already hold normalised
    // links; a raw link in the set could miss its entry.
    queue.removeIf([&processedLinks](const InvestorData &entry) {
        if (!processedLinks.contains(normalizeLinkedInURL(entry.linkedinLink)))
            return false;
        printConsoleLine(QStringLiteral("🔄 ProcessingQueueManager: Removing already processed investor from queue: ") + entry.linkedinLink);
        return true;
    });
}

QStringList ResearchQueueLists::normalizedLinks(const QStringList &links)
{
    QStringList normalized;
    normalized.reserve(links.size());
    for (const QString &link : links)
        normalized.append(normalizeLinkedInURL(link));
    return normalized;
}

QStringList ResearchQueueLists::normalizedQueueLinks(const QList<InvestorData> &queue)
{
    QStringList normalized;
    normalized.reserve(queue.size());
    for (const InvestorData &entry : queue)
        normalized.append(normalizeLinkedInURL(entry.linkedinLink));
    return normalized;
}

// The set needs links spelled as the queue spells them: a normalised link finds only entries
// already stored in that form.
QList<InvestorData> ResearchQueueLists::processedEntries(const QList<InvestorData> &queue, const QSet<QString> &processedInvestors)
{
    return entriesWithKeysIn(queue, processedInvestors);
}

QList<InvestorData> ResearchQueueLists::entriesWithKeysIn(const QList<InvestorData> &queue, const QSet<QString> &links)
{
    return researchListFilter(queue, &queueLinkOf, true, links);
}

QList<Investor> ResearchQueueLists::entriesWithKeysIn(const QList<Investor> &investors, const QSet<QString> &supabaseIds)
{
    return researchListFilter(investors, [](const Investor &investor) { return investor.supabaseId(); }, true, supabaseIds);
}

QList<InvestorData> ResearchQueueLists::entriesNotIn(const QList<InvestorData> &queue, const QSet<QString> &links)
{
    return researchListFilter(queue, &queueLinkOf, false, links);
}

// With duplicate ids the lowest position wins. The position holds only until the list is reordered
// or changed in length before it.
std::optional<qsizetype> ResearchQueueLists::positionById(const QList<Investor> &investors, const QString &supabaseId)
{
    for (qsizetype position = 0; position < investors.size(); ++position) {
        if (investors[position].supabaseId() == supabaseId)
            return position;
    }
    return std::nullopt;
}
