#include "features/search/AddBulkRun.h"

#include "models/UuidText.h"
#include "platform/NotificationCenter.h"
#include "services/infra/ConsoleLine.h"
#include "services/research/ResearchQueueStore.h"

#include <QJsonArray>
#include <QJsonObject>

namespace AddBulkRun {

// The run's working records live outside the anonymous namespace: the coroutine frames hold them.
struct ScoreSelection
{
    QList<QUuid> qualifying;
    qint64 belowThreshold = 0;
    qint64 withoutScore = 0;
};

ScoreSelection selectAtThreshold(const QList<QUuid> &ids, const QHash<QUuid, double> &scores, double threshold)
{
    ScoreSelection selection;
    for (const QUuid &id : ids) {
        const auto score = scores.constFind(id);
        if (score == scores.cend())
            ++selection.withoutScore;
        else if (*score >= threshold)
            selection.qualifying.append(id);
        else
            ++selection.belowThreshold;
    }
    return selection;
}

struct LinkBatch
{
    QList<InvestorData> candidates;
    qint64 withoutLink = 0;
    bool failed = false;
};

// The queue entries of the qualifying investors, read batch by batch; a failed request ends the
// read, a batch that does not decode is passed over.
QCoro::Task<LinkBatch> fetchQueueCandidates(SearchContext context, QList<QUuid> qualifying)
{
    LinkBatch result;
    const QList<QList<QUuid>> groups = batches(qualifying);
    for (qsizetype index = 0; index < groups.size(); ++index) {
        const QList<QUuid> &group = groups.at(index);
        const QString batch = QString::number(index + 1);
        printConsoleLine(QStringLiteral("   BATCH %1/%2: Fetching details for %3 IDs...").arg(batch).arg(groups.size()).arg(group.size()));
        QList<FilterValue> values;
        values.reserve(group.size());
        for (const QUuid &id : group)
            values.append(FilterValue(id));
        BackendQuery query(context.session.client, QStringLiteral("angel_investors"));
        query.select(QStringLiteral("id, linkedin")).inValues(QStringLiteral("id"), values);
        const BackendResult<QueryResponse> response = co_await query.execute();
        if (!response.ok()) {
            printConsoleLine(QStringLiteral("❌ Error fetching investor details: ") + response.error().description());
            printConsoleLine(QStringLiteral("❌ Aborting bulk add due to investor detail fetching error."));
            result.failed = true;
            co_return result;
        }
        const QJsonValue data = response.value().data;
        const QJsonArray rows = data.toArray();
        const bool readable = data.isArray() && std::all_of(rows.cbegin(), rows.cend(), [](const QJsonValue &row) {
            const QJsonValue link = row.toObject().value(QStringLiteral("linkedin"));
            return row.isObject() && row.toObject().value(QStringLiteral("id")).isString() && (link.isString() || link.isNull() || link.isUndefined());
        });
        if (!readable) {
            printConsoleLine(QStringLiteral("⚠️ BATCH %1: Could not decode investor details data.").arg(batch));
            continue;
        }
        printConsoleLine(QStringLiteral("  BATCH %1: Fetched details for %2 investors.").arg(batch).arg(rows.size()));
        for (const QJsonValue &row : rows) {
            const QString link = row.toObject().value(QStringLiteral("linkedin")).toString();
            if (link.isEmpty()) {
                printConsoleLine(QStringLiteral("⚠️ Investor ID %1 missing LinkedIn URL, skipping during fetch.")
                                     .arg(row.toObject().value(QStringLiteral("id")).toString()));
                ++result.withoutLink;
                continue;
            }
            result.candidates.append(InvestorData::pending(link));
        }
    }
    co_return result;
}

namespace {

const QString tryAgain = QStringLiteral(" Try again in a moment; if it keeps happening, quit Dorizozo and open it again.");

QString nobodyAdded(const QString &reason)
{
    return QStringLiteral("Nobody was added: ") + reason;
}

void printSummary(const Summary &summary)
{
    printConsoleLine(QStringLiteral("🏁 Bulk add finished. Results:"));
    printConsoleLine(QStringLiteral("  - Added to Longlist: %1").arg(summary.added));
    printConsoleLine(QStringLiteral("  - Skipped (Already in Longlist): %1").arg(summary.alreadyQueued));
    printConsoleLine(QStringLiteral("  - Skipped (Score Below Threshold): %1").arg(summary.belowThreshold));
    printConsoleLine(QStringLiteral("  - Skipped (No Score Data): %1").arg(summary.withoutScore));
    printConsoleLine(QStringLiteral("  - Skipped (Missing LinkedIn URL): %1").arg(summary.withoutLink));
    printConsoleLine(QStringLiteral("  - Errors during save: %1").arg(summary.failedToSave));
}

// Appends the candidates to the queue in one write and keeps the added links in the shortlist.
void storeCandidates(const QPointer<ExploreInvestorsViewModel> &model, const QPointer<ResearchQueueStore> &queue,
                     const QList<InvestorData> &candidates, Summary &summary)
{
    printConsoleLine(QStringLiteral("➕ Preparing to add %1 investors to longlist...").arg(candidates.size()));
    if (!queue || !queue->isSignedIn()) {
        printConsoleLine(QStringLiteral("❌ Error encoding final longlist data."));
        summary.failedToSave = candidates.size();
        summary.failure = nobodyAdded(QStringLiteral("your shortlist could not be saved. Sign in again, then add them once more."));
        return;
    }
    const QList<InvestorData> added = queue->append(candidates);
    summary.added = added.size();
    summary.alreadyQueued = candidates.size() - added.size();
    if (added.isEmpty()) {
        printConsoleLine(QStringLiteral("ℹ️ No new investors needed to be added to UserDefaults list (all duplicates or none passed criteria)."));
        return;
    }
    if (model) {
        QSet<QString> links = model->addedInvestors();
        for (const InvestorData &entry : added)
            links.insert(entry.linkedinLink);
        model->setAddedInvestors(links);
    }
    printConsoleLine(QStringLiteral("✅ Successfully saved %1 new investors to UserDefaults.").arg(summary.added));
    NotificationCenter::shared().post(QStringLiteral("InvestorAddedToLonglist"));
}

} // namespace

QList<QList<QUuid>> batches(const QList<QUuid> &ids)
{
    QList<QList<QUuid>> groups;
    for (qsizetype start = 0; start < ids.size(); start += batchSize)
        groups.append(ids.mid(start, batchSize));
    return groups;
}

QCoro::Task<std::optional<QHash<QUuid, double>>> fetchFounderScores(SearchContext context, QUuid user)
{
    BackendQuery query(context.session.client, QStringLiteral("matched_investors"));
    query.select(QStringLiteral("investor_id, similarity_score")).eq(QStringLiteral("user_id"), user).order(QStringLiteral("investor_id"));
    const BackendResult<QJsonArray> rows = co_await query.selectAll();
    if (!rows.ok()) {
        printConsoleLine(QStringLiteral("⚠️ Error fetching scores: ") + rows.error().description());
        co_return std::nullopt;
    }
    QHash<QUuid, double> scores;
    scores.reserve(rows.value().size());
    for (const QJsonValue &row : rows.value()) {
        const QJsonObject object = row.toObject();
        const std::optional<QUuid> id = UuidText::parse(object.value(QStringLiteral("investor_id")).toString());
        const QJsonValue score = object.value(QStringLiteral("similarity_score"));
        if (id && score.isDouble())
            scores.insert(*id, score.toDouble());
    }
    co_return scores;
}

QCoro::Task<std::optional<qint64>> countAtThreshold(QPointer<ExploreInvestorsViewModel> model, double threshold)
{
    if (!model)
        co_return std::nullopt;
    const SearchContext context = model->context();
    const std::optional<QUuid> user = context.currentUserId ? context.currentUserId() : std::nullopt;
    if (!user) {
        printConsoleLine(QStringLiteral("❌ Error calculating count: User not authenticated."));
        co_return std::nullopt;
    }
    // A count needs the set of ids, not their order.
    const std::optional<QList<QUuid>> ids = co_await model->fetchFilteredInvestorIDsById();
    if (!ids) {
        printConsoleLine(QStringLiteral("❌ Error calculating count: the investors matching the filters could not be read."));
        co_return std::nullopt;
    }
    if (ids->isEmpty()) {
        printConsoleLine(QStringLiteral("ℹ️ No investors match filters, count is 0."));
        co_return 0;
    }
    const std::optional<QHash<QUuid, double>> scores = co_await fetchFounderScores(context, *user);
    if (!scores) {
        printConsoleLine(QStringLiteral("⚠️ Error fetching scores for count calculation."));
        co_return std::nullopt;
    }
    const qint64 count = selectAtThreshold(*ids, *scores, threshold).qualifying.size();
    printConsoleLine(QStringLiteral("✅ Calculated count: %1 investors meet threshold %2%").arg(count).arg(threshold * 100.0));
    co_return count;
}

QCoro::Task<Summary> addAtThreshold(QPointer<ExploreInvestorsViewModel> model, double thresholdPercent)
{
    Summary summary;
    printConsoleLine(QStringLiteral("🚀 Starting bulk add process. Threshold: >= %1%").arg(qint64(thresholdPercent)));
    if (!model)
        co_return summary;
    const SearchContext context = model->context();
    const std::optional<QUuid> user = context.currentUserId ? context.currentUserId() : std::nullopt;
    if (!user) {
        printConsoleLine(QStringLiteral("❌ Error: User not authenticated."));
        summary.failure = nobodyAdded(QStringLiteral("you are not signed in. Sign in again, then add them once more."));
        co_return summary;
    }
    printConsoleLine(QStringLiteral("⏳ Fetching all IDs matching current filters..."));
    const std::optional<QList<QUuid>> ids = co_await model->fetchFilteredInvestorIDs();
    if (!ids) {
        printConsoleLine(QStringLiteral("❌ Aborting bulk add: the investors matching the filters could not be read."));
        summary.failure = nobodyAdded(QStringLiteral("the investors matching your filters could not be read.") + tryAgain);
        co_return summary;
    }
    printConsoleLine(QStringLiteral("✅ Found %1 investors matching filters.").arg(ids->size()));
    if (ids->isEmpty()) {
        printConsoleLine(QStringLiteral("ℹ️ No investors match the current filters. Nothing to add."));
        co_return summary;
    }
    printConsoleLine(QStringLiteral("⏳ Fetching scores for %1 filtered investors...").arg(ids->size()));
    const std::optional<QHash<QUuid, double>> scores = co_await fetchFounderScores(context, *user);
    if (!scores) {
        printConsoleLine(QStringLiteral("❌ Aborting bulk add due to score fetching error."));
        summary.failure = nobodyAdded(QStringLiteral("your fit scores could not be read.") + tryAgain);
        co_return summary;
    }
    printConsoleLine(QStringLiteral("✅ Finished fetching scores. Total scores retrieved: %1").arg(scores->size()));
    const ScoreSelection selection = selectAtThreshold(*ids, *scores, thresholdPercent / 100.0);
    summary.belowThreshold = selection.belowThreshold;
    summary.withoutScore = selection.withoutScore;
    printConsoleLine(QStringLiteral("ℹ️ %1 investors meet the score threshold (≥%2%). Skipped %3 below threshold, %4 missing score.")
                         .arg(selection.qualifying.size())
                         .arg(qint64(thresholdPercent))
                         .arg(selection.belowThreshold)
                         .arg(selection.withoutScore));
    if (selection.qualifying.isEmpty()) {
        printConsoleLine(QStringLiteral("ℹ️ No investors met the score threshold. Nothing to add."));
        co_return summary;
    }
    printConsoleLine(QStringLiteral("⏳ Fetching LinkedIn URLs for %1 qualifying investors...").arg(selection.qualifying.size()));
    const LinkBatch links = co_await fetchQueueCandidates(context, selection.qualifying);
    if (links.failed) {
        summary.failure = nobodyAdded(QStringLiteral("the investors' LinkedIn links could not be read.") + tryAgain);
        co_return summary;
    }
    summary.withoutLink = links.withoutLink;
    printConsoleLine(QStringLiteral("✅ Finished fetching details. Total details prepared: %1").arg(links.candidates.size()));
    if (links.candidates.isEmpty())
        printConsoleLine(QStringLiteral("ℹ️ No investors found to add after fetching details."));
    else
        storeCandidates(model, context.queue, links.candidates, summary);
    printSummary(summary);
    co_return summary;
}

} // namespace AddBulkRun
