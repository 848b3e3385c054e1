// The reconciliation of CSVUploadViewModel with the founder's researched profiles: complete or
// vanished profiles leave the queue, other researched ones are marked connected, and the CSV
// screen's list is rebuilt with each remaining link's row. The links are matched on a worker
// thread, so a long queue does not hold up the window.
#include "services/research/CSVUploadViewModel.h"

#include "services/failure/FailureLog.h"
#include "models/JsonRowReader.h"
#include "platform/BackgroundRelease.h"
#include "platform/BulkWorkPool.h"
#include "platform/CallStack.h"
#include "platform/WorkerResult.h"
#include "services/auth/AuthService.h"
#include "services/failure/FailureWords.h"
#include "services/infra/ConsoleLine.h"
#include "services/research/LinkedInLinkNormalizers.h"
#include "services/runs/ProcessingStateManager.h"
#include "services/research/ResearchQueueStore.h"
#include "services/research/ResearchedProfileMatcher.h"

#include <QHash>
#include <QSet>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>

namespace {

bool hasReconciliationText(const std::optional<QString> &value)
{
    return value && !value->isEmpty();
}

QString reconciliationExcerpt(const std::optional<QString> &value, const QString &absent)
{
    return value ? value->left(30) : absent;
}

bool isFullyResearched(const SupabaseProfile &row)
{
    return hasReconciliationText(row.reason) && hasReconciliationText(row.linkedin_connection_request);
}

bool isGoneOrArchived(const SupabaseProfile &row)
{
    return row.name.value_or(QString()).contains(QLatin1String("(Profile Not Found)")) || row.archived.value_or(false);
}

QString describeResearchedRow(qsizetype position, const SupabaseProfile &row)
{
    return QStringLiteral("  %1. URL: %2, Name: %3, Contact: %4, Reason: %5, Short reason: %6")
        .arg(position)
        .arg(row.profile_url, row.name.value_or(QStringLiteral("nil")), row.contact.value_or(false) ? QStringLiteral("true") : QStringLiteral("false"),
             reconciliationExcerpt(row.reason, QStringLiteral("nil")), reconciliationExcerpt(row.short_reason, QStringLiteral("nil")));
}

// At most this many lines about single links reach the console per reconciliation, then one
// line with how many more there were: a line per link would flood the log on a long queue.
constexpr qsizetype linkLineLimit = 20;

// A queue this long is matched on a worker; a shorter one costs less than the hop, and is
// matched at once, with nothing else running in between.
constexpr qsizetype workerQueueSize = 2000;

// Matching again on the worker when the queue changed meanwhile, at most this many times; then
// the current queue is matched on the main thread.
constexpr int workerRounds = 3;

// What the update decided for the queue: links to remove (each once per decision) and links to
// mark connected, with the lines that tell about single links.
struct ReconciliationOutcome
{
    QHash<QString, qsizetype> removals;
    QSet<QString> connected;
    QList<CombinedProfileData> table;
    qsizetype unmatched = 0;
    QStringList linkLines;
    qsizetype linkLinesLeftOut = 0;

    void tell(const QString &line)
    {
        if (linkLines.size() < linkLineLimit)
            linkLines.append(line);
        else
            ++linkLinesLeftOut;
    }
};

// The decision for every queued link; touches nothing but its arguments, so it runs on a worker.
ReconciliationOutcome decideReconciliation(const QList<InvestorData> &queue, const QList<SupabaseProfile> &rows, const QString &tag)
{
    const ResearchedProfileMatcher matcher(rows);
    ReconciliationOutcome outcome;
    outcome.table.reserve(queue.size());
    for (const InvestorData &investor : queue) {
        const QString &link = investor.linkedinLink;
        const QString key = normalizeLinkedInURLForMatching(link);
        const ResearchedProfileMatcher::Match match = matcher.find(key);
        if (!match.row) {
            ++outcome.unmatched;
            outcome.table.append(CombinedProfileData::forEntry(investor));
            continue;
        }
        if (match.kind == ResearchedProfileMatcher::MatchKind::Username)
            outcome.tell(QStringLiteral("🔍 SUPERBASE FUZZY MATCH: Found match by username '%1'").arg(match.matchedKey));
        else if (match.kind == ResearchedProfileMatcher::MatchKind::Partial)
            outcome.tell(QStringLiteral("🔍 SUPERBASE PARTIAL MATCH: '%1' ~ '%2'").arg(match.matchedKey, key));
        const SupabaseProfile &row = *match.row;
        if (isFullyResearched(row)) {
            ++outcome.removals[link];
            outcome.tell(QStringLiteral("🗑️ %1 Removing fully processed investor: %2").arg(tag, link));
            continue;
        }
        if (isGoneOrArchived(row)) {
            ++outcome.removals[link];
            outcome.tell(QStringLiteral("🗑️ %1 Removing non-existent or archived investor profile: %2").arg(tag, link));
            continue;
        }
        outcome.table.append(CombinedProfileData::forEntry(investor, row));
        outcome.tell(QStringLiteral("✅ %1 Marking investor as connected: %2 (Name: %3, Contact: %4, Reason: %5...)")
                         .arg(tag, link, row.name.value_or(QStringLiteral("N/A")), row.contact.value_or(false) ? QStringLiteral("Yes") : QStringLiteral("No"),
                              reconciliationExcerpt(row.reason, QStringLiteral("N/A"))));
        outcome.connected.insert(link);
    }
    return outcome;
}

// The decisions as a change of the store's current queue: removals take the first entries of
// their link, connected links mark the first entry that stays.
void applyOutcomeToQueue(const ReconciliationOutcome &outcome, QList<InvestorData> &entries)
{
    QHash<QString, qsizetype> removalsLeft = outcome.removals;
    QSet<QString> marked;
    entries.removeIf([&removalsLeft](const InvestorData &entry) {
        const auto left = removalsLeft.find(entry.linkedinLink);
        if (left == removalsLeft.end() || *left == 0)
            return false;
        --*left;
        return true;
    });
    for (InvestorData &entry : entries) {
        if (outcome.connected.contains(entry.linkedinLink) && !marked.contains(entry.linkedinLink)) {
            entry.status = ConnectionStatus::Connected;
            marked.insert(entry.linkedinLink);
        }
    }
}

} // namespace

QCoro::Task<> CSVUploadViewModel::checkExistingProfilesInBackend()
{
    QPointer<CSVUploadViewModel> self(this);
    // Nothing is decided from a queue still being read.
    const bool loaded = co_await ResearchQueueStore::untilLoaded(m_store);
    if (!self || !loaded)
        co_return;
    const QString tag = instanceTag();
    m_logger.info(QStringLiteral("Starting Supabase check for existing profiles - Instance #%1").arg(m_instanceId));
    printConsoleLine(QStringLiteral("🔍 %1 Starting Supabase check with %2 investors").arg(tag).arg(investors().size()));
    if (investors().isEmpty()) {
        m_logger.info(QStringLiteral("No investors to check in Supabase - Instance #%1").arg(m_instanceId));
        printConsoleLine(QStringLiteral("⚠️ %1 No investors to check in Supabase").arg(tag));
        co_return;
    }
    if (m_isCheckingSupabase) {
        m_logger.info(QStringLiteral("Already checking Supabase, skipping duplicate call - Instance #%1").arg(m_instanceId));
        printConsoleLine(QStringLiteral("⚠️ %1 Already checking Supabase, skipping duplicate call").arg(tag));
        printConsoleLine(QStringLiteral("⚠️ %1 Stack trace: ").arg(tag) + CallStack::symbols().join(QLatin1Char('\n')));
        co_return;
    }
    m_isCheckingSupabase = true;
    m_logger.info(QStringLiteral("Setting isCheckingSupabase flag to true - Instance #%1").arg(m_instanceId));
    printConsoleLine(QStringLiteral("🔒 %1 Setting isCheckingSupabase flag to true").arg(tag));

    AuthService &auth = AuthService::shared();
    if (!auth.isAuthenticated()) {
        m_logger.error(QStringLiteral("User not authenticated - Instance #%1").arg(m_instanceId));
        printConsoleLine(QStringLiteral("❌ %1 User not authenticated").arg(tag));
        finishReconciliation(QStringLiteral("auth failed"));
        co_return;
    }
    m_logger.info(QStringLiteral("User authenticated successfully - Instance #%1").arg(m_instanceId));
    printConsoleLine(QStringLiteral("✅ %1 User authenticated successfully").arg(tag));

    QPointer<BackendClient> client = auth.supabase();
    if (!client) {
        handleProfileFetchError(Failure::because(Failure::Cause::SessionEnded, QStringLiteral("The backend is not available.")));
        finishReconciliation(QStringLiteral("completed"));
        co_return;
    }
    const BackendResult<Session> session = co_await client->currentSession();
    if (!self)
        co_return;
    if (!session) {
        handleProfileFetchError(Failure::fromBackend(session.error()));
        finishReconciliation(QStringLiteral("completed"));
        co_return;
    }
    const QString userId = session.value().user.id;
    m_logger.info(QStringLiteral("Got user session with ID: %1 - Instance #%2").arg(userId).arg(m_instanceId));
    printConsoleLine(QStringLiteral("✅ %1 Got user session with ID: %2").arg(tag, userId));
    m_logger.info(QStringLiteral("Checking %1 LinkedIn URLs - Instance #%2").arg(investors().size()).arg(m_instanceId));
    printConsoleLine(QStringLiteral("🔍 %1 Fetching all LinkedIn profiles for user").arg(tag));

    // Every row of the user, a page at a time: the servers answer at most 1000 rows per request.
    BackendQuery query = client->from(QStringLiteral("linkedin_profiles"));
    query.select(QStringLiteral("*")).eq(QStringLiteral("user_id"), userId).order(QStringLiteral("id"));
    const BackendResult<QJsonArray> rows = co_await query.selectAll();
    if (!self)
        co_return;
    if (!rows) {
        handleProfileFetchError(Failure::fromBackend(rows.error()));
        finishReconciliation(QStringLiteral("completed"));
        co_return;
    }

    Decoded<QList<SupabaseProfile>> profiles = decodeRowArray<SupabaseProfile>(rows.value(), &SupabaseProfile::fromJson);
    if (!profiles) {
        logDecodingFailure(profiles.error());
        finishReconciliation(QStringLiteral("completed"));
        co_return;
    }
    m_logger.info(QStringLiteral("Successfully decoded %1 Supabase profiles directly - Instance #%2").arg(profiles->size()).arg(m_instanceId));
    printConsoleLine(QStringLiteral("✅ %1 Successfully decoded %2 Supabase profiles").arg(tag).arg(profiles->size()));
    for (qsizetype index = 0; index < std::min<qsizetype>(5, profiles->size()); ++index)
        printConsoleLine(describeResearchedRow(index + 1, profiles->at(index)));
    if (profiles->size() > 5)
        printConsoleLine(QStringLiteral("  ... and %1 more").arg(profiles->size() - 5));

    co_await applyResearchedProfiles(std::move(profiles).value());
    if (!self)
        co_return;
    finishReconciliation(QStringLiteral("completed"));
}

void CSVUploadViewModel::finishReconciliation(const QString &how)
{
    m_isCheckingSupabase = false;
    m_logger.info(QStringLiteral("Setting isCheckingSupabase flag to false (%1) - Instance #%2").arg(how).arg(m_instanceId));
    printConsoleLine(QStringLiteral("🔓 %1 Setting isCheckingSupabase flag to false (%2)").arg(instanceTag(), how));
}

void CSVUploadViewModel::logDecodingFailure(const DecodeError &error)
{
    const QString description = error.description();
    m_logger.error(QStringLiteral("Failed to decode Supabase profiles: %1 - Instance #%2").arg(description).arg(m_instanceId));
    printConsoleLine(QStringLiteral("❌ %1 Failed to decode Supabase profiles: %2").arg(instanceTag(), description));
}

void CSVUploadViewModel::handleProfileFetchError(const Failure &failure)
{
    FailureLog::error(m_logger, QStringLiteral("Failed to fetch Supabase profiles (Instance #%1): ").arg(m_instanceId), failure);
    FailureLog::print(QStringLiteral("❌ %1 Failed to fetch Supabase profiles: ").arg(instanceTag()), failure);
    const FailureSentence sentence = FailureWords::say({.failed = QStringLiteral("Your researched investors could not be loaded"),
                                                        .retry = QStringLiteral("open the list again")},
                                                       failure);
    presentError(sentence);
    m_stateManager->setIsProcessing(false);
    handleError(sentence);
}

QCoro::Task<> CSVUploadViewModel::applyResearchedProfiles(QList<SupabaseProfile> rows)
{
    QPointer<CSVUploadViewModel> self(this);
    // The list replaced below is made from the queue: never from one still being read.
    const bool loaded = co_await ResearchQueueStore::untilLoaded(m_store);
    if (!self || !loaded)
        co_return;
    const QString tag = instanceTag();
    printConsoleLine(QStringLiteral("🔄 %1 Starting MainActor update of profiles").arg(tag));

    // The queue as it stands when the decision is taken: when entries were added or changed
    // while the worker matched, it matches the queue again, so that they are reconciled too.
    QList<InvestorData> snapshot = investors();
    printConsoleLine(QStringLiteral("🔄 %1 Processing %2 investors").arg(tag).arg(snapshot.size()));
    ReconciliationOutcome outcome;
    bool decided = false;
    for (int round = 0; round < workerRounds && !decided && snapshot.size() >= workerQueueSize; ++round) {
        outcome = co_await takeWorkerResult(QtConcurrent::run(&bulkWorkPool(), &decideReconciliation, snapshot, rows, tag));
        if (!self)
            co_return;
        decided = investors().isSharedWith(snapshot);
        snapshot = investors();
    }
    if (!decided)
        outcome = decideReconciliation(snapshot, rows, tag);

    for (const QString &line : std::as_const(outcome.linkLines))
        printConsoleLine(line);
    if (outcome.linkLinesLeftOut > 0)
        printConsoleLine(QStringLiteral("  ... and %1 more lines about single links").arg(outcome.linkLinesLeftOut));
    printConsoleLine(QStringLiteral("📋 %1 %2 queued links have no researched profile yet").arg(tag).arg(outcome.unmatched));
    m_logger.info(QStringLiteral("Marking %1 investors as connected - Instance #%2").arg(outcome.connected.size()).arg(m_instanceId));

    printConsoleLine(QStringLiteral("🔄 %1 Updating published properties").arg(tag));
    const qsizetype before = investors().size();
    // A queue none of whose links is researched stays as it is, unsaved.
    if (!outcome.removals.isEmpty() || !outcome.connected.isEmpty())
        m_store->update([&outcome](QList<InvestorData> &entries) { applyOutcomeToQueue(outcome, entries); });
    m_store->replaceCombinedProfiles(outcome.table);
    const qsizetype removed = before - investors().size();
    printConsoleLine(QStringLiteral("📊 SUPERBASE FINAL TABLE DATA: %1 rows").arg(outcome.table.size()));
    m_logger.info(QStringLiteral("Updated to %1 combined profiles - Instance #%2").arg(outcome.table.size()).arg(m_instanceId));
    printConsoleLine(QStringLiteral("✅ %1 Updated to %2 combined profiles").arg(tag).arg(outcome.table.size()));
    m_logger.info(QStringLiteral("Removed %1 processed investors - Instance #%2").arg(removed).arg(m_instanceId));
    printConsoleLine(QStringLiteral("✅ %1 Removed %2 processed investors").arg(tag).arg(removed));
    // The queue as it was may be held by nothing else now.
    releaseInBackground(std::move(snapshot));
    releaseInBackground(std::move(rows));
}
