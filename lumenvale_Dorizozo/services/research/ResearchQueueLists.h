// Pure list operations of the research queue and the shortlist table: which backend rows mark a
// link as done, removing done links from a queue, and filters by exact keys. Membership is
// tested in hashed sets, so long queues against many rows stay linear.
#pragma once

#include "models/Investor.h"
#include "services/research/InvestorData.h"
#include "services/research/ResearchedProfileRows.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

class ResearchQueueLists
{
public:
    // Normalised links of the rows with a non-empty link and a non-empty reason, in row order.
    static QStringList processedProfileURLs(const QList<ProcessedInvestorCheck> &rows);
    // Normalised links of the rows whose name or headline says the profile no longer exists.
    static QStringList profileNotFoundURLs(const QList<ProfileNotFoundCheck> &rows);
    // Removes every entry whose normalised link is in processedLinks; one console line each.
    static void removeAlreadyProcessed(QList<InvestorData> &queue, const QSet<QString> &processedLinks);

    static QStringList normalizedLinks(const QStringList &links);
    static QStringList normalizedQueueLinks(const QList<InvestorData> &queue);
    // The entries whose link is in processedInvestors (exact); nothing when the set is empty.
    static QList<InvestorData> processedEntries(const QList<InvestorData> &queue, const QSet<QString> &processedInvestors);
    static QList<InvestorData> entriesWithKeysIn(const QList<InvestorData> &queue, const QSet<QString> &links);
    static QList<Investor> entriesWithKeysIn(const QList<Investor> &investors, const QSet<QString> &supabaseIds);
    // The entries whose link is not in links; every entry when the set is empty.
    static QList<InvestorData> entriesNotIn(const QList<InvestorData> &queue, const QSet<QString> &links);
    static std::optional<qsizetype> positionById(const QList<Investor> &investors, const QString &supabaseId);
};
