// The reconciliation of CSVUploadViewModel with the founder's researched profiles: complete or
// vanished profiles leave the queue, other researched ones are marked connected, and the CSV
// screen's list is rebuilt with each remaining link's row.
#include "services/research/CSVUploadViewModel.h"

#include "models/JsonRowReader.h"
#include "platform/CallStack.h"
#include "services/auth/AuthService.h"
#include "services/infra/ConsoleLine.h"
#include "services/research/LinkedInLinkNormalizers.h"
#include "services/runs/ProcessingStateManager.h"
#include "services/research/ResearchQueueStore.h"
#include "services/research/ResearchedProfileMatcher.h"

#include <QHash>
#include <QSet>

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

// What the update decided for the queue: links to remove (each once per decision) and links to
// mark connected.
struct ReconciliationOutcome
{
    QHash<QString, qsizetype> removals;
    QSet<QString> connected;
    QList<CombinedProfileData> table;
};

} // namespace

QCoro::Task<> CSVUploadViewModel::checkExistingProfilesInBackend()
{
    QPointer<CSVUploadViewModel> self(this);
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
        handleProfileFetchError(QStringLiteral("The backend is not available."));
        finishReconciliation(QStringLiteral("completed"));
        co_return;
    }
    const BackendResult<Session> session = co_await client->currentSession();
    if (!self)
        co_return;
    if (!session) {
        handleProfileFetchError(session.error().description());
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
        handleProfileFetchError(rows.error().description());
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

    applyResearchedProfiles(profiles.value());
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

void CSVUploadViewModel::handleProfileFetchError(const QString &description)
{
    m_logger.error(QStringLiteral("Failed to fetch Supabase profiles: %1 - Instance #%2").arg(description).arg(m_instanceId));
    printConsoleLine(QStringLiteral("❌ %1 Failed to fetch Supabase profiles: %2").arg(instanceTag(), description));
    presentError(description);
    m_stateManager->setIsProcessing(false);
    handleError(description);
}

void CSVUploadViewModel::applyResearchedProfiles(const QList<SupabaseProfile> &rows)
{
    const QString tag = instanceTag();
    printConsoleLine(QStringLiteral("🔄 %1 Starting MainActor update of profiles").arg(tag));
    const ResearchedProfileMatcher matcher(rows);

    // The queue as it stands now: entries added while the rows were read are reconciled too.
    const QList<InvestorData> snapshot = investors();
    printConsoleLine(QStringLiteral("🔄 %1 Processing %2 investors").arg(tag).arg(snapshot.size()));
    ReconciliationOutcome outcome;
    for (const InvestorData &investor : snapshot) {
        const QString link = investor.linkedinLink;
        const QString key = normalizeLinkedInURLForMatching(link);
        const ResearchedProfileMatcher::Match match = matcher.find(key);
        if (!match.row) {
            printConsoleLine(QStringLiteral("❌ SUPERBASE NO MATCH: No profile found for investor URL '%1'").arg(key));
            outcome.table.append(CombinedProfileData::forEntry(investor));
            printConsoleLine(QStringLiteral("📋 SUPERBASE COMBINED PROFILE: URL '%1' has NO data").arg(link));
            continue;
        }
        if (match.kind == ResearchedProfileMatcher::MatchKind::Username)
            printConsoleLine(QStringLiteral("🔍 SUPERBASE FUZZY MATCH: Found match by username '%1'").arg(match.matchedKey));
        else if (match.kind == ResearchedProfileMatcher::MatchKind::Partial)
            printConsoleLine(QStringLiteral("🔍 SUPERBASE PARTIAL MATCH: '%1' ~ '%2'").arg(match.matchedKey, key));
        const SupabaseProfile &row = *match.row;
        printConsoleLine(QStringLiteral("✅ SUPERBASE MATCH FOUND: Investor URL '%1' matched to profile '%2'").arg(key, row.profile_url));

        if (isFullyResearched(row)) {
            ++outcome.removals[link];
            printConsoleLine(QStringLiteral("🗑️ %1 Removing fully processed investor: %2").arg(tag, link));
            continue;
        }
        if (isGoneOrArchived(row)) {
            ++outcome.removals[link];
            printConsoleLine(QStringLiteral("🗑️ %1 Removing non-existent or archived investor profile: %2").arg(tag, link));
            continue;
        }
        outcome.table.append(CombinedProfileData::forEntry(investor, row));
        printConsoleLine(QStringLiteral("📋 SUPERBASE COMBINED PROFILE: URL '%1' has data (Name: %2, Contact: %3, Reason: %4...)")
                             .arg(link, row.name.value_or(QStringLiteral("N/A")), row.contact.value_or(false) ? QStringLiteral("Yes") : QStringLiteral("No"),
                                  reconciliationExcerpt(row.reason, QStringLiteral("N/A"))));
        m_logger.info(QStringLiteral("Marking investor as connected: %1 - Instance #%2").arg(link).arg(m_instanceId));
        printConsoleLine(QStringLiteral("✅ %1 Marking investor as connected: %2").arg(tag, link));
        outcome.connected.insert(link);
    }

    printConsoleLine(QStringLiteral("🔄 %1 Updating published properties").arg(tag));
    const qsizetype before = investors().size();
    // The decisions reach the store as a change of its current queue: removals take the first
    // entries of their link, connected links mark the first entry that stays.
    m_store->update([&outcome](QList<InvestorData> &entries) {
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
    });
    m_store->replaceCombinedProfiles(outcome.table);
    const qsizetype removed = before - investors().size();
    printConsoleLine(QStringLiteral("📊 SUPERBASE FINAL TABLE DATA: %1 rows").arg(outcome.table.size()));
    m_logger.info(QStringLiteral("Updated to %1 combined profiles - Instance #%2").arg(outcome.table.size()).arg(m_instanceId));
    printConsoleLine(QStringLiteral("✅ %1 Updated to %2 combined profiles").arg(tag).arg(outcome.table.size()));
    m_logger.info(QStringLiteral("Removed %1 processed investors - Instance #%2").arg(removed).arg(m_instanceId));
    printConsoleLine(QStringLiteral("✅ %1 Removed %2 processed investors").arg(tag).arg(removed));
}
