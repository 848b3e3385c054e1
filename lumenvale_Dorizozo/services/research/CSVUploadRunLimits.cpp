// The limits, start-up messages, daily counter and research total of CSVUploadViewModel's runs.
#include "services/research/CSVUploadViewModel.h"

#include "services/failure/FailureLog.h"
#include "models/ResearchLimits.h"
#include "models/UuidText.h"
#include "platform/Clock.h"
#include "platform/DelayScale.h"
#include "platform/SignalWait.h"
#include "services/auth/AuthService.h"
#include "services/infra/ConsoleLine.h"
#include "services/profile/ProfileRowWriter.h"
#include "services/research/ResearchFailures.h"
#include "services/research/ResearchQueueStore.h"
#include "services/runs/ProcessingStateManager.h"

namespace {

QString limitFlagText(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

} // namespace

// The account this view model works for: the run's own while it is valid, otherwise the one signed
// in now. Code that reads or writes for a run asks here, so a sign-in change in the middle of a
// run does not move its counts to another user.
BackendAccount CSVUploadViewModel::workAccount() const
{
    return m_runAccount.isValid() ? m_runAccount : AuthService::shared().account();
}

// Empty when the account's user id does not parse as a UUID.
std::optional<QUuid> CSVUploadViewModel::runUser() const
{
    return UuidText::parse(workAccount().userId());
}

// Looks the reason up under the store's user, not under workAccount(), so it follows the queue
// that is loaded.
std::optional<QString> CSVUploadViewModel::researchFailureOf(const QString &link) const
{
    return ResearchFailures::shared().reasonOf(m_store->user(), link);
}

// Writes the waiting line statuses before handing out the queue, so a caller does not read or
// change links whose latest status is still pending. Returns null when the loaded queue belongs to
// another account.
ResearchQueueStore *CSVUploadViewModel::runQueue()
{
    applyLineStatuses();
    return queueOfRun();
}

// Collects status changes so that a burst of lines costs one setStatuses() call. An empty list
// means no apply is pending, so only the first change posts one; later changes join the list.
// missingLine is the error to log if no link matches the change, and an empty text logs nothing.
void CSVUploadViewModel::queueLineStatus(QueueStatusChange change, QString missingLine)
{
    if (m_lineStatuses.isEmpty()) {
        // Posted behind the lines of this read, which are handled before it.
        QPointer<CSVUploadViewModel> self(this);
        // The guarded pointer lets the posted call do nothing if the view model is gone by the
        // time it runs.
        QMetaObject::invokeMethod(
            this,
            [self] {
                if (self)
                    self->applyLineStatuses();
            },
            Qt::QueuedConnection);
    }
    m_lineStatuses.append({std::move(change), std::move(missingLine)});
}

// Runs from the posted call or earlier through runQueue(). If runQueue() got there first, the
// posted call finds an empty list and returns.
void CSVUploadViewModel::applyLineStatuses()
{
    if (m_lineStatuses.isEmpty())
        return;
    // The list is emptied before the store is touched, so a change queued while the store is being
    // updated starts a new list and posts its own apply instead of being lost.
    const QList<LineStatus> lines = std::exchange(m_lineStatuses, {});
    ResearchQueueStore *queue = queueOfRun();
    // With no queue for this run the taken statuses are dropped, along with their missing-link
    // messages.
    if (!queue)
        return;
    QList<QueueStatusChange> changes;
    changes.reserve(lines.size());
    for (const LineStatus &line : lines)
        changes.append(line.change);
    // The results are matched to the lines by position, so the changes must stay in the order of
    // the lines. value(index) gives 0 beyond the end of the result, which counts as not found.
    const QList<qsizetype> found = queue->setStatuses(changes);
    for (qsizetype index = 0; index < lines.size(); ++index)
        if (found.value(index) == 0 && !lines.at(index).missingLine.isEmpty())
            m_logger.error(lines.at(index).missingLine);
}

// Guards against writing one user's statuses into another user's queue. Without a valid run
// account there is nothing to compare, so the store is returned as it is. Otherwise it must be a
// working copy or be held by the run's user; a store without a user does not match.
ResearchQueueStore *CSVUploadViewModel::queueOfRun()
{
    // A batch's or the workflow's own working copy of its links is always the run's.
    const std::optional<QUuid> holder = m_store->user();
    if (!m_runAccount.isValid() || m_store->isWorkingCopy() || (holder && holder == UuidText::parse(m_runAccount.userId())))
        return m_store;
    m_logger.info(QStringLiteral("The research queue of the account this run is for is no longer loaded: its statuses are not written"));
    return nullptr;
}

// The signed-in profile, but only while it belongs to the run's account. After a switch to another
// user it is empty, and the limit check, the daily reset and the sync then stop instead of using
// the wrong person's row.
std::optional<Profile> CSVUploadViewModel::workProfile() const
{
    std::optional<Profile> profile = AuthService::shared().currentProfile();
    if (profile && m_runAccount.isValid() && UuidText::lower(profile->userId) != m_runAccount.userId())
        return std::nullopt;
    return profile;
}

// Decides whether one more item may be processed. The batch limit comes first and stops the run
// even when m_continueProcessing is set; that flag only lifts the daily limit. A refusal leaves
// the remaining counts as they were and emits no signal.
QCoro::Task<CSVUploadViewModel::LimitCheck> CSVUploadViewModel::checkProcessingLimits()
{
    const std::optional<Profile> profile = workProfile();
    if (!profile)
        co_return LimitCheck{false, QStringLiteral("Profile not found")};

    const ResearchLimits limits = ResearchLimits::fromProfile(*profile);
    printConsoleLine(QStringLiteral("🚦 CHECK LIMITS: Daily Count=%1/%2, Batch Count=%3/%4, Continue Flag=%5")
                         .arg(m_dailyProcessedCount)
                         .arg(limits.configuredDailyLimit)
                         .arg(m_currentBatchCount)
                         .arg(limits.configuredBatchSize)
                         .arg(limitFlagText(m_continueProcessing)));
    // The decisions use these values, while the line printed above shows the configured ones, so
    // the two can differ in the output.
    const qint64 batchSize = limits.batchSize();
    const qint64 dailyLimit = limits.dailyLimit();

    if (m_currentBatchCount >= batchSize) {
        printConsoleLine(QStringLiteral("🚦 LIMIT CHECK: Batch limit reached (%1/%2)").arg(m_currentBatchCount).arg(batchSize));
        co_return LimitCheck{false, QStringLiteral("Batch limit reached")};
    }
    if (m_dailyProcessedCount < dailyLimit) {
        // The two remainders are independent and neither is capped by the other. With a batch size
        // of 10, 4 done in the batch, a daily limit of 50 and 48 done today, they become 6 and 2.
        m_remainingInBatch = batchSize - m_currentBatchCount;
        m_remainingDailyLimit = dailyLimit - m_dailyProcessedCount;
        Q_EMIT countersChanged();
        printConsoleLine(QStringLiteral("🚦 LIMIT CHECK: Processing allowed! Remaining in batch: %1, Remaining daily: %2")
                             .arg(m_remainingInBatch)
                             .arg(m_remainingDailyLimit));
        co_return LimitCheck{true, std::nullopt};
    }
    if (!m_continueProcessing) {
        printConsoleLine(QStringLiteral("🚦 LIMIT CHECK: Daily limit reached (%1/%2) and continueProcessing=false")
                             .arg(m_dailyProcessedCount)
                             .arg(dailyLimit));
        co_return LimitCheck{false, QStringLiteral("DailyLimitWarning")};
    }
    printConsoleLine(QStringLiteral("🚦 LIMIT CHECK: Daily limit reached but continuing anyway (%1/%2) with continueProcessing=true")
                         .arg(m_dailyProcessedCount)
                         .arg(dailyLimit));
    m_remainingInBatch = batchSize - m_currentBatchCount;
    // Set to zero rather than subtracted, because the count may already be past the limit: 53 of
    // 50 would give -3.
    m_remainingDailyLimit = 0;
    Q_EMIT countersChanged();
    co_return LimitCheck{true, std::nullopt};
}

// Shows the first message at once, since the timer brings the next one only after a full interval.
// The message list must not be empty: first() here and the remainder in
// advanceInitializationMessage() both depend on it.
void CSVUploadViewModel::startInitializationMessages()
{
    m_isInitializing = true;
    m_initializationMessageIndex = 0;
    Q_EMIT initializationMessageIndexChanged();
    m_stateManager->setCurrentPhase(initializationMessages().first());
    m_messageTimer.start(DelayScale::scaledMs(initializationMessageIntervalMs));
}

void CSVUploadViewModel::advanceInitializationMessage()
{
    // A tick that arrives after initialization has ended must not overwrite the phase text.
    if (!m_isInitializing)
        return;
    // Wraps to the first message after the last; with three messages the index runs 0, 1, 2, 0.
    m_initializationMessageIndex = (m_initializationMessageIndex + 1) % initializationMessages().size();
    Q_EMIT initializationMessageIndexChanged();
    m_stateManager->setCurrentPhase(initializationMessages().at(m_initializationMessageIndex));
}

// Sets the day's count to zero in the backend, then locally, then remembers the day. A failure at
// any step returns before the date is stored, so a later call tries again.
QCoro::Task<> CSVUploadViewModel::resetDailyCounterIfNeeded()
{
    QPointer<CSVUploadViewModel> self(this);
    // Taken before the wait for the backend, so a reset that runs across midnight is stored under
    // the day it was asked for.
    const QDate today = Clock::now().toLocalTime().date();
    const std::optional<QDateTime> lastReset = m_store->lastCounterResetDate();
    // Compares calendar days in local time, not elapsed hours: a reset at 23:50 is out of date at
    // 00:10. A missing date counts as a new day.
    if (lastReset && lastReset->toLocalTime().date() == today) {
        m_logger.info(QStringLiteral("Daily counter already reset today. Last reset: %1").arg(lastReset->toString()));
        co_return;
    }
    m_logger.info(QStringLiteral("New day detected. Resetting daily investor counter."));

    const std::optional<Profile> profile = workProfile();
    const BackendAccount account = workAccount();
    if (!profile || !m_store->isSignedIn() || !account.isValid()) {
        m_logger.error(QStringLiteral("Cannot reset daily counter: User ID not found."));
        co_return;
    }
    // The day is remembered for the account that was signed in when the reset was asked for.
    const QString accountKey = m_store->userKey(ResearchQueueStore::counterResetDateKey);
    const QJsonObject reset{{QStringLiteral("investors_researched_today"), 0}};
    const BackendResult<bool> reply = co_await ProfileRowWriter(account).update(profile->userId, reset);
    if (!self)
        co_return;
    if (!reply) {
        m_logger.error(QStringLiteral("Failed to reset daily investor counter: %1").arg(reply.error().description()));
        co_return;
    }
    setDailyProcessedCount(0);
    // The key depends on the store's user, so a different key means the account changed during the
    // wait. Storing the date then would mark the new user's counter as reset when it was not.
    if (m_store->userKey(ResearchQueueStore::counterResetDateKey) == accountKey)
        m_store->setLastCounterResetDate(today.startOfDay());
    m_logger.info(QStringLiteral("Daily investor counter reset successfully."));
}

// Replaces the local count with the stored one. Returns true only when the count was set; on false
// the previous local count stays in place.
QCoro::Task<bool> CSVUploadViewModel::syncDailyCountFromBackend()
{
    QPointer<CSVUploadViewModel> self(this);
    m_logger.info(QStringLiteral("🔄 Syncing daily count from Supabase..."));
    printConsoleLine(QStringLiteral("🔄 [Instance #%1] Syncing daily count from Supabase").arg(m_instanceId));
    // A count read while this run's own increments are still on their way would be short by
    // them, and the next batch would then go past the daily limit.
    if (m_countWritesInFlight > 0) {
        const bool settled = co_await SignalWait(this, &CSVUploadViewModel::countWritesSettled);
        if (!settled)
            co_return false;
    }
    // Read after the wait above, so the profile and account are those that hold now, not those
    // from before the pending writes settled.
    const std::optional<Profile> profile = workProfile();
    const BackendAccount account = workAccount();
    if (!profile || !account.isValid()) {
        m_logger.error(QStringLiteral("❌ Cannot sync daily count: User ID not found."));
        printConsoleLine(QStringLiteral("❌ [Instance #%1] Cannot sync daily count: no signed-in profile").arg(m_instanceId));
        co_return false;
    }
    BackendQuery query = account.from(QStringLiteral("onboarding_profiles"));
    query.select(QStringLiteral("investors_researched_today")).eq(QStringLiteral("id"), profile->id).single();
    const BackendResult<QueryResponse> reply = co_await query.execute();
    if (!self)
        co_return false;
    if (!reply) {
        m_logger.error(QStringLiteral("❌ Failed to sync daily count: %1").arg(reply.error().description()));
        printConsoleLine(QStringLiteral("❌ [Instance #%1] Failed to sync daily count: %2").arg(m_instanceId).arg(reply.error().description()));
        co_return false;
    }
    const QJsonValue value = reply.value().object().value(QStringLiteral("investors_researched_today"));
    // toInteger() gives 0 for a number that is not whole, so comparing it with the double exposes
    // fractions: 12.0 gives 12, while 12.5 gives 0, differs and leaves the count empty.
    const std::optional<qint64> count = value.isDouble() && value.toDouble() == static_cast<double>(value.toInteger())
                                            ? std::optional<qint64>(value.toInteger())
                                            : std::nullopt;
    // A row that never counted has no value yet: nothing was researched today.
    if (value.isNull() || value.isUndefined()) {
        setDailyProcessedCount(0);
        co_return true;
    }
    if (!count) {
        m_logger.error(QStringLiteral("⚠️ 'investors_researched_today' is not a whole number; today's count is unknown."));
        co_return false;
    }
    setDailyProcessedCount(*count);
    m_logger.info(QStringLiteral("✅ Synced daily count from Supabase: %1").arg(*count));
    co_return true;
}

// Adds count to the account's running total. Failures are logged and not returned, so the caller
// cannot tell from the result whether the total was written.
QCoro::Task<> CSVUploadViewModel::trackResearchedInvestors(qint64 count)
{
    QPointer<CSVUploadViewModel> self(this);
    // The total counts for the account the run researched for, whoever is signed in now; the run
    // keeps that account until the total is written, as it does for the day's count.
    const BackendAccount account = workAccount();
    const std::optional<QUuid> user = UuidText::parse(account.userId());
    if (!account.isValid() || !user) {
        m_logger.error(QStringLiteral("The research total of %1 investors was not written: the run's account is not signed in.").arg(count));
        co_return;
    }
    // Marks a write as under way, which makes syncDailyCountFromBackend() wait. Every path from
    // here on with the view model still alive must reach endCountWrite(), on failure too, or a
    // sync would keep waiting.
    ++m_countWritesInFlight;
    const std::optional<Failure> failure = co_await addToResearchTotal(account, *user, count);
    if (!self)
        co_return;
    if (failure)
        FailureLog::error(m_logger, QStringLiteral("The research total of %1 investors was not written for user %2: ").arg(count).arg(account.userId()), *failure);
    else
        printConsoleLine(QStringLiteral("Successfully tracked %1 researched investors").arg(count));
    endCountWrite();
}

// Reads the total, adds to it and writes it back as separate requests, so a change made by another
// writer in between would be overwritten. Returns the failure, or nothing on success. It uses no
// members, and its arguments are taken by value so that they stay valid across the waits.
QCoro::Task<std::optional<Failure>> CSVUploadViewModel::addToResearchTotal(BackendAccount account, QUuid user, qint64 count)
{
    BackendQuery read = account.from(QStringLiteral("onboarding_profiles"));
    read.select(QStringLiteral("research_investors_processed")).eq(QStringLiteral("user_id"), user).single();
    const BackendResult<QueryResponse> reply = co_await read.execute();
    if (!reply)
        co_return Failure::fromBackend(reply.error());
    const QJsonValue total = reply.value().object().value(QStringLiteral("research_investors_processed"));
    // A row that never counted has no total yet.
    if (!total.isNull() && !total.isUndefined() && (!total.isDouble() || total.toDouble() != static_cast<double>(total.toInteger())))
        co_return Failure::because(Failure::Cause::StoredDataUnreadable, QStringLiteral("the stored total is not a whole number"));
    // toInteger() is 0 for a missing or null total, so a first count of 12 stores 12, and a stored
    // 240 becomes 252.
    const QJsonObject processed{{QStringLiteral("research_investors_processed"), total.toInteger() + count}};
    const BackendResult<bool> written = co_await ProfileRowWriter(account).update(user, processed);
    if (!written)
        co_return Failure::fromBackend(written.error());
    // The request itself succeeded here, but a false value means no row was updated, which is
    // reported as a failure of its own.
    if (!written.value())
        co_return Failure::because(Failure::Cause::NotFound, QStringLiteral("the account has no profile row"));
    co_return std::nullopt;
}
