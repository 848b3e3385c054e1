// DashboardViewModel: the step-three review list, its outreach messages and the approve/reject
// decisions, written to the backend in the order they were made.
#include "features/dashboard/DashboardViewModel.h"

#include "services/failure/FailureLog.h"
#include "features/dashboard/WorkflowLists.h"
#include "models/JsonRowReader.h"
#include "models/SupabaseProfile.h"
#include "models/UuidText.h"
#include "platform/Defaults.h"
#include "platform/NotificationCenter.h"
#include "services/infra/ConsoleLine.h"

#include <QHash>
#include <QJsonObject>

namespace {

// Used for log lines only. A null column and an empty stored message both show the cross, because
// setReviewMessages has already turned null into an empty string.
QString messageMark(const QString &text)
{
    return text.isEmpty() ? QStringLiteral("❌") : QStringLiteral("✅");
}

// Both fields are overwritten even when the column is null, so text the investor carried before is
// cleared and the review shows what the row holds.
void setReviewMessages(Investor &investor, const WorkflowRows::PersonalizedMessage &row)
{
    investor.linkedinConnectionMessage = row.linkedin_connection_request.value_or(QString());
    investor.linkedinColdMessage = row.linkedin_coldoutreach.value_or(QString());
}

} // namespace

// Builds the review from the completed step-two profiles already in memory and fills in their
// messages. An empty result is published too: it replaces m_investorsForReview, overwrites the
// stored ids with an empty list and emits reviewChanged.
QCoro::Task<> DashboardViewModel::loadCompletedProfilesFromStep2()
{
    QPointer<DashboardViewModel> self(this);
    // Taken before the first suspension. If the view model is gone or m_reviewLoadGeneration has
    // changed once the messages arrive, the result is dropped before any member is written, so a
    // superseded load cannot overwrite a newer list.
    const quint64 generation = m_reviewLoadGeneration;
    QList<Investor> review;
    QSet<QString> seen;
    for (const Investor &investor : std::as_const(m_step2CompletedProfiles)) {
        if (!WorkflowLists::isSuitableForReview(investor)) {
            printConsoleLine(QStringLiteral("🚫 [DIRECT] Skipping 'Profile Not Found' entry: %1 - not suitable for Step 3 approval").arg(investor.name));
            continue;
        }
        // Duplicates are found by idKey rather than by the raw id text. The first profile with a
        // given key stays and later ones are only logged, so the step-two order is kept.
        const QString key = WorkflowLists::idKey(investor.supabaseId());
        if (seen.contains(key)) {
            printConsoleLine(QStringLiteral("⚠️ Skipping duplicate investor: %1 (ID: %2)").arg(investor.name, investor.supabaseId()));
            continue;
        }
        seen.insert(key);
        review.append(investor);
    }
    // A failed message lookup hands back the same investors with their messages unchanged, so the
    // review still opens. The list has the same size and order either way.
    review = co_await loadPersonalizedMessages(review);
    if (!self || generation != m_reviewLoadGeneration)
        co_return;
    m_investorsForReview = review;
    QStringList ids;
    // Profiles without an id are shown but not stored: the stored form is a comma-joined text, and
    // an empty part would be dropped when it is read back.
    for (const Investor &investor : std::as_const(m_investorsForReview))
        if (!investor.supabaseId().isEmpty())
            ids.append(investor.supabaseId());
    storeReviewProfiles(ids);
    Q_EMIT reviewChanged();
    if (review.isEmpty())
        printConsoleLine(QStringLiteral("❌ No completed profiles found - user may need to complete Step 2 research first"));
    else
        printConsoleLine(QStringLiteral("✅ Loaded %1 investors for review").arg(review.size()));
}

// Finds profiles whose contact flag is true, the value an approval writes, and whose contacted
// column still says ToBeContacted. A missing user, a failed request and undecodable rows all give
// an empty list, so the caller cannot tell them from "none found" except through the log.
QCoro::Task<QList<Investor>> DashboardViewModel::checkForUncontactedInvestors()
{
    const std::optional<QUuid> user = currentUser();
    if (!user || !m_context.client) {
        printConsoleLine(QStringLiteral("❌ [UNCONTACTED_CHECK] No user ID available"));
        co_return {};
    }
    BackendQuery query = m_context.client->from(QStringLiteral("linkedin_profiles"));
    query.select()
        .eq(QStringLiteral("user_id"), *user)
        .eq(QStringLiteral("contacted"), QStringLiteral("ToBeContacted"))
        .eq(QStringLiteral("contact"), true)
        .eq(QStringLiteral("archived"), false)
        .order(QStringLiteral("id"));
    // After this await the method works on locals alone, which is why it has no QPointer check. A
    // member access added below would need one.
    const BackendResult<QJsonArray> rows = co_await query.selectAll();
    if (!rows) {
        printConsoleLine(QStringLiteral("❌ [UNCONTACTED_CHECK] Error checking for uncontacted investors: %1").arg(rows.error().description()));
        co_return {};
    }
    const auto profiles = decodeRowArray<SupabaseProfile>(rows.value(), &SupabaseProfile::fromJson);
    if (!profiles) {
        printConsoleLine(QStringLiteral("❌ [UNCONTACTED_CHECK] Error checking for uncontacted investors: %1").arg(profiles.error().description()));
        co_return {};
    }
    QList<Investor> kept;
    for (const SupabaseProfile &profile : profiles.value()) {
        const Investor investor = profile.toInvestor();
        if (WorkflowLists::isSuitableForReview(investor))
            kept.append(investor);
        else
            printConsoleLine(QStringLiteral("🚫 [UNCONTACTED_FILTER] Skipping 'Profile Not Found' entry: %1 - not suitable for Step 3 approval").arg(investor.name));
    }
    printConsoleLine(QStringLiteral("🔍 [UNCONTACTED_CHECK] Found %1 approved but uncontacted investors (filtered from %2 total)")
                         .arg(kept.size())
                         .arg(profiles.value().size()));
    co_return kept;
}

// Replaces the whole stored list under a key that belongs to the current user, so accounts on one
// machine do not share a review. Without a user nothing is written. The ids must not contain
// commas, since storedReviewProfiles splits on them.
void DashboardViewModel::storeReviewProfiles(const QStringList &ids) const
{
    const std::optional<QUuid> user = currentUser();
    if (!user)
        return;
    Defaults::standard().setText(UuidText::userKey(storedReviewKey, *user), ids.join(QLatin1Char(',')));
}

// Takes a decided investor out of the stored list, which is what makes the remaining ids count as
// undecided. With A,B,C stored, deciding B leaves A,C; deciding B again removes nothing, so the
// second call skips the write.
void DashboardViewModel::forgetDecidedReviewProfile(const QString &investorId) const
{
    const QString decided = WorkflowLists::idKey(investorId);
    QStringList ids = storedReviewProfiles();
    if (ids.removeIf([&decided](const QString &id) { return WorkflowLists::idKey(id) == decided; }) > 0)
        storeReviewProfiles(ids);
}

QStringList DashboardViewModel::storedReviewProfiles() const
{
    const std::optional<QUuid> user = currentUser();
    if (!user)
        return {};
    // Splitting an empty text would otherwise give a list with one empty string. SkipEmptyParts
    // turns it into an empty list, which undecidedStoredReviewProfiles relies on to return early.
    return Defaults::standard().text(UuidText::userKey(storedReviewKey, *user)).split(QLatin1Char(','), Qt::SkipEmptyParts);
}

// Reloads the profiles whose ids are still stored. The query does not look at the contact flag: an
// id counts as undecided because approveInvestor and rejectInvestor remove it from the store.
// Failures give an empty list and leave the stored ids alone, so a later call can try again.
QCoro::Task<QList<Investor>> DashboardViewModel::undecidedStoredReviewProfiles()
{
    const QStringList ids = storedReviewProfiles();
    const std::optional<QUuid> user = currentUser();
    if (ids.isEmpty() || !user || !m_context.client)
        co_return {};
    BackendQuery query = m_context.client->from(QStringLiteral("linkedin_profiles"));
    query.select()
        .eq(QStringLiteral("user_id"), *user)
        .in(QStringLiteral("id"), ids)
        .eq(QStringLiteral("archived"), false);
    const BackendResult<QueryResponse> response = co_await query.execute();
    // A failed request is wrapped as a DecodeError so that the one check below handles both kinds
    // of failure. DataCorrupted is just the carrier here; the description holds the real cause.
    const auto profiles = response ? SupabaseProfile::listFromBody(response->body)
                                   : Decoded<QList<SupabaseProfile>>(DecodeError{DecodeError::Kind::DataCorrupted, {}, response.error().description()});
    if (!profiles) {
        printConsoleLine(QStringLiteral("❌ [REVIEW] Could not read the profiles left to review: %1").arg(profiles.error().description()));
        co_return {};
    }
    // In the order step three had them.
    QHash<QString, Investor> undecided;
    for (const SupabaseProfile &profile : profiles.value()) {
        const Investor investor = profile.toInvestor();
        if (WorkflowLists::isSuitableForReview(investor))
            undecided.insert(WorkflowLists::idKey(investor.supabaseId()), investor);
    }
    QList<Investor> ordered;
    // Walking the stored ids restores their order, whatever order the rows came in. With A,B,C
    // stored and rows C and A returned, the result is A,C and the log says 2 of the 3. An id whose
    // row was archived, missing or unsuitable is skipped.
    for (const QString &id : ids)
        if (const auto found = undecided.constFind(WorkflowLists::idKey(id)); found != undecided.cend())
            ordered.append(*found);
    printConsoleLine(QStringLiteral("🔍 [REVIEW] %1 of the %2 profiles given to review are still undecided").arg(ordered.size()).arg(ids.size()));
    co_return ordered;
}

// Merges two sources: approved investors not contacted yet, then stored ones without a decision.
// If both are empty it returns without touching m_investorsForReview or emitting reviewChanged,
// unlike loadCompletedProfilesFromStep2. It does not rewrite the stored ids either.
QCoro::Task<> DashboardViewModel::loadUncontactedInvestorsForStep3()
{
    QPointer<DashboardViewModel> self(this);
    // One generation value covers all three awaits below, and it is compared after each of them. A
    // load started under an older generation therefore stops at its next resumption.
    const quint64 generation = m_reviewLoadGeneration;
    QList<Investor> review = co_await checkForUncontactedInvestors();
    if (!self || generation != m_reviewLoadGeneration)
        co_return;
    // What the founder had not decided yet waits for the review as well.
    const QList<Investor> undecided = co_await undecidedStoredReviewProfiles();
    if (!self || generation != m_reviewLoadGeneration)
        co_return;
    // A profile can be in both sources, for example when it is flagged in the backend while its id
    // is still stored. Approved entries come first and win; an undecided one is appended only if
    // its key is not listed yet.
    const QSet<QString> listed = WorkflowLists::reviewIds(review);
    for (const Investor &investor : undecided)
        if (!listed.contains(WorkflowLists::idKey(investor.supabaseId())))
            review.append(investor);
    if (review.isEmpty()) {
        printConsoleLine(QStringLiteral("⚠️ [UNCONTACTED] No uncontacted investors found"));
        co_return;
    }
    review = co_await loadPersonalizedMessages(review);
    if (!self || generation != m_reviewLoadGeneration)
        co_return;
    m_investorsForReview = review;
    Q_EMIT reviewChanged();
}

// The lists, the signal and the stored ids change at once, and the backend write runs behind them,
// so the view does not wait for the network. Approving an already approved investor adds no second
// entry but still queues a write.
void DashboardViewModel::approveInvestor(const QString &investorId)
{
    if (!m_approvedInvestors.contains(investorId)) {
        m_approvedInvestors.append(investorId);
        printConsoleLine(QStringLiteral("✅ Added %1 to approved list. Total approved: %2").arg(investorId).arg(m_approvedInvestors.size()));
    }
    // Removing the id from the opposite list keeps it in one of the two when the founder changes a
    // decision. rejectInvestor does the same the other way round.
    if (m_rejectedInvestors.removeAll(investorId) > 0)
        printConsoleLine(QStringLiteral("🔄 Removed %1 from rejected list").arg(investorId));
    Q_EMIT reviewChanged();
    forgetDecidedReviewProfile(investorId);
    queueDecisionWrite(investorId, true);
}

// Mirror of approveInvestor with the lists swapped and false as the decision. Both go through
// queueDecisionWrite, so an approval followed by a rejection reaches the backend in that order.
void DashboardViewModel::rejectInvestor(const QString &investorId)
{
    if (!m_rejectedInvestors.contains(investorId)) {
        m_rejectedInvestors.append(investorId);
        printConsoleLine(QStringLiteral("❌ Added %1 to rejected list. Total rejected: %2").arg(investorId).arg(m_rejectedInvestors.size()));
    }
    if (m_approvedInvestors.removeAll(investorId) > 0)
        printConsoleLine(QStringLiteral("🔄 Removed %1 from approved list").arg(investorId));
    Q_EMIT reviewChanged();
    forgetDecidedReviewProfile(investorId);
    queueDecisionWrite(investorId, false);
}

// Allows one write at a time per investor; an entry in m_decisionWrites marks it as running. If
// approve, reject and approve arrive during one slow write, the first sends true, next becomes
// false and then true, and the follow-up write sends true. The rejection in between is not sent.
void DashboardViewModel::queueDecisionWrite(const QString &investorId, bool decision)
{
    const QString key = WorkflowLists::idKey(investorId);
    const auto inFlight = m_decisionWrites.find(key);
    if (inFlight != m_decisionWrites.end()) {
        // The write under way is followed by the latest decision only.
        inFlight->next = decision;
        return;
    }
    // The entry must exist before the coroutine starts. QCoro runs a task eagerly, and without a
    // user it can finish before returning here. Inserted afterwards, the entry would stay behind
    // and later decisions would just be parked in next.
    m_decisionWrites.insert(key, DecisionWrite{});
    writeDecisions(investorId, decision);
}

// Runs on after queueDecisionWrite drops the returned task, so it takes the id by value; a
// reference could outlive the caller's string. It loops until no newer decision waits. A failed
// write is logged and not repeated, and a waiting decision is still sent after it.
QCoro::Task<> DashboardViewModel::writeDecisions(QString investorId, bool decision)
{
    QPointer<DashboardViewModel> self(this);
    const QString key = WorkflowLists::idKey(investorId);
    const QString operation = decision ? QStringLiteral("approveInvestor") : QStringLiteral("rejectInvestor");
    for (;;) {
        printConsoleLine(QStringLiteral("%1 Updating database in background for investor %2: %3")
                             .arg(decision ? QStringLiteral("✅") : QStringLiteral("❌"),
                                  decision ? QStringLiteral("approval") : QStringLiteral("rejection"), investorId));
        const std::optional<Failure> failure = co_await updateInvestorContactDecision(investorId, decision);
        if (!self)
            co_return;
        if (failure)
            FailureLog::print(QStringLiteral("❌ Error updating database for %1(%2): ").arg(operation, investorId), *failure);
        else
            printConsoleLine(QStringLiteral("%1 Database update completed for investor: %2").arg(decision ? QStringLiteral("✅") : QStringLiteral("❌"), investorId));
        // Looked up again after the await because decisions for other investors may have changed
        // the hash and invalidated an older iterator.
        const auto pending = m_decisionWrites.find(key);
        if (pending == m_decisionWrites.end() || !pending->next) {
            // Removing the entry lets the next decision start a new write. No await lies between
            // the check and the removal, so a decision made on the same thread cannot slip in
            // between and be lost.
            m_decisionWrites.remove(key);
            co_return;
        }
        decision = *pending->next;
        // Cleared before the next round so that only a decision made during that round counts as
        // new. Left set, it would make the loop write the same value without end.
        pending->next.reset();
    }
}

// Returns nullopt on success and a Failure otherwise, so the caller tests for the presence of an
// error. The flag is written as a JSON boolean, true for an approval, and the filter on user_id as
// well as id limits the update to the current user's row.
QCoro::Task<std::optional<Failure>> DashboardViewModel::updateInvestorContactDecision(QString investorId, bool decision)
{
    const std::optional<QUuid> user = currentUser();
    if (!user || !m_context.client) {
        printConsoleLine(QStringLiteral("❌ No user ID available for updateInvestorContactDecision"));
        co_return Failure::because(Failure::Cause::SessionEnded, QStringLiteral("No user ID available"));
    }
    const QString flag = decision ? QStringLiteral("true") : QStringLiteral("false");
    printConsoleLine(QStringLiteral("📝 Attempting to update 'contact' in linkedin_profiles table for investor %1 to %2").arg(investorId, flag));
    BackendQuery update = m_context.client->from(QStringLiteral("linkedin_profiles"));
    update.update(QJsonObject{{QStringLiteral("contact"), decision}})
        .eq(QStringLiteral("user_id"), *user)
        .eq(QStringLiteral("id"), investorId)
        .returningNothing();
    const BackendResult<QueryResponse> response = co_await update.execute();
    if (!response) {
        printConsoleLine(QStringLiteral("❌ linkedin_profiles update failed: %1.").arg(response.error().description()));
        co_return Failure::fromBackend(response.error());
    }
    printConsoleLine(QStringLiteral("📝 Successfully updated linkedin_profiles for investor %1: contact = %2").arg(investorId, flag));
    co_return std::nullopt;
}

// Takes the list by value and returns it with the messages filled in. Messages are applied after
// every chunk has been read, so a failure in a later chunk returns all investors unchanged rather
// than some of them updated.
QCoro::Task<QList<Investor>> DashboardViewModel::loadPersonalizedMessages(QList<Investor> investors)
{
    QPointer<DashboardViewModel> self(this);
    const std::optional<QUuid> user = currentUser();
    if (!user || !m_context.client) {
        printConsoleLine(QStringLiteral("❌ [MESSAGES] No user ID available for loading personalized messages"));
        co_return investors;
    }
    printConsoleLine(QStringLiteral("🔍 [MESSAGES] Loading personalized messages for %1 investors").arg(investors.size()));
    QStringList ids;
    for (const Investor &investor : std::as_const(investors)) {
        // Empty ids cannot be queried, and repeated ones would only take up space in the filter.
        if (!investor.supabaseId().isEmpty() && !ids.contains(investor.supabaseId()))
            ids.append(investor.supabaseId());
    }
    QHash<QString, WorkflowRows::PersonalizedMessage> messagesByProfileId;
    // The ids are split to keep each filter within inFilterChunk entries; mid simply returns fewer
    // for the last chunk.
    for (qsizetype from = 0; from < ids.size(); from += inFilterChunk) {
        BackendQuery query = m_context.client->from(QStringLiteral("linkedin_profiles"));
        query.select(QStringLiteral("id, linkedin_connection_request, linkedin_coldoutreach"))
            .eq(QStringLiteral("user_id"), *user)
            .in(QStringLiteral("id"), ids.mid(from, inFilterChunk));
        const BackendResult<QueryResponse> response = co_await query.execute();
        // The next round reads m_context again, so the loop must stop here once the view model is
        // gone.
        if (!self)
            co_return investors;
        const auto rows = response ? WorkflowRows::PersonalizedMessage::listFromBody(response->body)
                                   : Decoded<QList<WorkflowRows::PersonalizedMessage>>(DecodeError{DecodeError::Kind::DataCorrupted, {}, response.error().description()});
        if (!rows) {
            printConsoleLine(QStringLiteral("❌ [MESSAGES] Error loading personalized messages: %1").arg(rows.error().description()));
            co_return investors;
        }
        for (const WorkflowRows::PersonalizedMessage &row : rows.value())
            messagesByProfileId.insert(WorkflowLists::idKey(row.id), row);
    }
    printConsoleLine(QStringLiteral("📊 [MESSAGES] Found %1 message records in database").arg(messagesByProfileId.size()));
    for (Investor &investor : investors) {
        const auto row = messagesByProfileId.constFind(WorkflowLists::idKey(investor.supabaseId()));
        // A row counts as found even if both of its message columns are null. Regeneration is
        // requested only for investors for whom no row came back.
        if (row != messagesByProfileId.constEnd()) {
            setReviewMessages(investor, *row);
            printConsoleLine(QStringLiteral("✅ [MESSAGES] Updated messages for %1: Connection=%2, Cold=%3")
                                 .arg(investor.name, messageMark(investor.linkedinConnectionMessage), messageMark(investor.linkedinColdMessage)));
            continue;
        }
        printConsoleLine(QStringLiteral("⚠️ [MESSAGES] No message data found for investor: %1 (ID: %2)").arg(investor.name, investor.supabaseId()));
        printConsoleLine(QStringLiteral("🔄 [MESSAGES] Attempting to regenerate messages for %1").arg(investor.name));
        requestMessageRegeneration(investor.supabaseId(), investor.name);
    }
    printConsoleLine(QStringLiteral("✅ [MESSAGES] Completed loading personalized messages"));
    co_return investors;
}

// Posts a request and returns without waiting for a result. Text generated later is not part of
// the list that loadPersonalizedMessages is about to return.
void DashboardViewModel::requestMessageRegeneration(const QString &investorId, const QString &investorName)
{
    printConsoleLine(QStringLiteral("🔄 [REGEN] Attempting to regenerate messages for investor: %1 (ID: %2)").arg(investorName, investorId));
    NotificationCenter::shared().post(QStringLiteral("RegenerateMessages"),
                                      {{QStringLiteral("investorId"), investorId}, {QStringLiteral("investorName"), investorName}});
}
