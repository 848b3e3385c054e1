// LinkedInInboxViewModel: the runs of the two inbox agents as the screen starts and shows them
// (profile link check, one run at a time, following the session's run with its progress, the
// poll of a draft run, Stop and how the run ended), the AI draft of one conversation and the
// manual sync. The run itself is an InboxAgentRun, which outlives the screen.
#include "features/inbox/LinkedInInboxViewModel.h"

#include "services/failure/FailureLog.h"
#include "features/inbox/InboxAgentRun.h"
#include "features/inbox/InboxDraftRun.h"
#include "features/inbox/InboxPayloads.h"
#include "features/inbox/InboxQueries.h"
#include "features/inbox/InboxScreenRules.h"
#include "features/inbox/InboxTypingPlaces.h"
#include "models/UuidText.h"
#include "platform/Clock.h"
#include "platform/DelayScale.h"
#include "platform/backend/BackendClient.h"
#include "services/automation/AutomationFailure.h"
#include "services/automation/PythonBridgeService.h"
#include "services/failure/FailureWords.h"
#include "services/profile/ProfileDocument.h"
#include "services/runs/ProcessingStateManager.h"
#include "services/runs/RunCenter.h"
#include "services/session/SessionServices.h"
#include "services/session/UnsavedWork.h"

#include <QTimer>

#include <utility>

// Starts an agent only once a profile link is known to be stored. A failed query ends with a
// message; a stored link goes straight on to executeAgentRun; a missing or blank one opens the
// popup, and saveLinkedInURLAndRunAgent takes over from there.
QCoro::Task<> LinkedInInboxViewModel::runAgent(InboxAgentType type, std::optional<bool> collectMessages)
{
    const std::optional<QUuid> userId = m_account->userId();
    if (!userId) {
        setStatusMessage(LinkedInInboxViewModel::signedOutText());
        setLastError(LinkedInInboxViewModel::signedOutText());
        co_return;
    }
    // The screen can be destroyed while the query is awaited, so members may be touched again only
    // after this pointer has been checked.
    QPointer<LinkedInInboxViewModel> self(this);
    const InboxQueries queries(client(), *userId);
    BackendQuery query = queries.table(QStringLiteral("onboarding_profiles"));
    query.select(QStringLiteral("linkedin_profile_url")).eq(QStringLiteral("user_id"), queries.userFilter()).limit(1);
    const BackendResult<QueryResponse> answer = co_await query.execute();
    if (!self)
        co_return;
    if (!answer) {
        setStatusMessage(QStringLiteral("Your LinkedIn profile link could not be checked. Try again."));
        m_logger.error(QStringLiteral("Error fetching onboarding profile: %1").arg(answer.error().description()));
        setLastError(QStringLiteral("Your LinkedIn profile link could not be checked. Try again."));
        co_return;
    }
    const QJsonArray rows = answer->rows();
    // No profile row, a null and a value that is not text all end up as a missing link and lead to
    // the popup.
    const QJsonValue link = rows.isEmpty() ? QJsonValue() : rows.first().toObject().value(QStringLiteral("linkedin_profile_url"));
    if (link.isString() && !link.toString().trimmed().isEmpty()) {
        m_logger.info(QStringLiteral("LinkedIn URL found for user %1. Proceeding with agent run: %2").arg(UuidText::upper(*userId), inboxAgentName(type)));
        co_await executeAgentRun(type, collectMessages);
        co_return;
    }
    m_logger.error(QStringLiteral("LinkedIn URL missing for user %1. Showing popup.").arg(UuidText::upper(*userId)));
    // Saving from the popup needs this type to know which agent to run afterwards.
    setPendingAgentType(type);
    // A link typed before and not saved yet is offered again.
    setLinkedInURLInput(SessionServices::currentUnsavedWork().heldText(InboxTypingPlaces::profileLink().key));
    setShowingLinkedInURLPopup(true);
}

// Completes the path runAgent left open and works only while an agent type is pending. The type is
// handed on as a value because saveLinkedInURL clears the member before it starts the run.
void LinkedInInboxViewModel::saveLinkedInURLAndRunAgent()
{
    const std::optional<QUuid> userId = m_account->userId();
    if (!userId || !m_pendingAgentType) {
        m_logger.error(QStringLiteral("Error: Missing user ID or pending agent type."));
        setLastError(QStringLiteral("Your LinkedIn profile link was not saved. Try again."));
        return;
    }
    const QString link = m_linkedInURLInput.trimmed();
    // Returns before the popup is hidden, so a refused link stays there to be corrected.
    if (!InboxScreenRules::isLinkedInProfileLink(link)) {
        m_logger.error(QStringLiteral("Error: URL input is empty or invalid."));
        return;
    }
    m_logger.info(QStringLiteral("Attempting to save LinkedIn URL: %1 for user %2").arg(link, UuidText::upper(*userId)));
    setShowingLinkedInURLPopup(false);
    setIsLoading(true);
    setStatusMessage(QStringLiteral("Saving your LinkedIn profile link..."));
    saveLinkedInURL(link, *userId, *m_pendingAgentType);
}

// Link, user and type are taken by value: the coroutine goes on after its caller has returned, and
// the caller's link is a local variable.
QCoro::Task<> LinkedInInboxViewModel::saveLinkedInURL(QString link, QUuid userId, InboxAgentType pending)
{
    QPointer<LinkedInInboxViewModel> self(this);
    ProfileDocument &document = SessionServices::currentProfileDocument();
    const QJsonObject columns = ProfileUpdatePayload{link}.toJson();
    const ProfileDocument::FormWriteStart begun = document.formWriteStart();
    const BackendResult<bool> answer = co_await document.writeForm(client(), userId, columns, begun);
    // Stored, the link is no typing to keep, whether or not its screen is still there.
    if (answer && answer.value())
        SessionServices::currentUnsavedWork().release(InboxTypingPlaces::profileLink().key);
    if (!self)
        co_return;
    // An update that changed no row saved nothing: the founder has no profile row.
    const std::optional<Failure> failure =
        !answer           ? std::optional<Failure>(Failure::fromBackend(answer.error()))
        : !answer.value() ? std::optional<Failure>(Failure::because(Failure::Cause::NotFound, QStringLiteral("no profile row of this account was found")))
                          : std::nullopt;
    // Cleared for success and failure alike. The loading flag in particular must be down before
    // executeAgentRun below, which refuses to start while it is set.
    setPendingAgentType(std::nullopt);
    setIsLoading(false);
    if (failure) {
        // The typed link stays held, and the next run offers it again.
        FailureLog::error(m_logger, QStringLiteral("Error saving LinkedIn URL: "), *failure);
        const QString notSaved =
            FailureWords::say({.failed = QStringLiteral("Your LinkedIn profile link was not saved"), .retry = QStringLiteral("save it again")}, *failure);
        setStatusMessage(notSaved);
        setLastError(notSaved);
        co_return;
    }
    m_logger.info(QStringLiteral("Successfully saved LinkedIn URL."));
    setLinkedInURLInput(QString());
    setStatusMessage(QStringLiteral("Your LinkedIn profile link is saved."));
    m_logger.info(QStringLiteral("Proceeding with pending agent run: %1").arg(inboxAgentName(pending)));
    // Uses the parameter, since the pending type held by the view model is already cleared.
    co_await executeAgentRun(pending);
}

void LinkedInInboxViewModel::cancelLinkedInURLInput()
{
    m_logger.info(QStringLiteral("LinkedIn URL input cancelled."));
    setShowingLinkedInURLPopup(false);
    setLinkedInURLInput(QString());
    setPendingAgentType(std::nullopt);
}

// Needs the current agent type to be set when the browser warning is confirmed; without one
// nothing starts and the warning stays as it is.
void LinkedInInboxViewModel::proceedWithAgentRun()
{
    if (!m_currentAgentType) {
        m_logger.error(QStringLiteral("proceedWithAgentRun called but currentAgentType is nil."));
        return;
    }
    const InboxAgentType type = *m_currentAgentType;
    setShowingBrowserWarning(false);
    m_logger.info(QStringLiteral("Proceeding with %1 agent after browser warning confirmation.").arg(inboxAgentName(type)));
    // The task can be dropped: a QCoro task starts at once, and executeAgentRun awaits nothing, so
    // it has finished when the call returns.
    executeAgentRun(type);
}

// Clears both the current and the pending type, so neither a later confirmation nor a later link
// save can start the cancelled agent.
void LinkedInInboxViewModel::cancelAgentRun()
{
    m_logger.info(QStringLiteral("User cancelled agent run from browser warning."));
    setShowingBrowserWarning(false);
    setCurrentAgentType(std::nullopt);
    setPendingAgentType(std::nullopt);
    setIsLoading(false);
}

// The gate every start on this screen passes. It refuses while the screen is loading or an agent
// run exists, so callers must lower the loading flag first. Only the draft agent insists on a user
// id here; the send agent would be given an empty one. An unset collectMessages counts as true.
QCoro::Task<> LinkedInInboxViewModel::executeAgentRun(InboxAgentType type, std::optional<bool> collectMessages)
{
    const QString name = inboxAgentName(type);
    m_logger.info(QStringLiteral("Preparing to actually run agent: %1").arg(name));
    if (isLoading() || InboxAgentRun::running()) {
        m_logger.error(QStringLiteral("Cannot run agent: Another process is already running."));
        setStatusMessage(QStringLiteral("Wait until the run or the refresh under way has finished."));
        co_return;
    }
    const std::optional<QUuid> userId = m_account->userId();
    if (type == InboxAgentType::Draft && !userId) {
        m_logger.error(QStringLiteral("User ID not available, cannot run Draft Agent."));
        setLastError(LinkedInInboxViewModel::signedOutText());
        setStatusMessage(LinkedInInboxViewModel::signedOutText());
        co_return;
    }
    // The previous error is cleared only after the checks, so a refused start leaves it standing.
    setLastError(std::nullopt);
    // Done before the run starts, because it picks conversations by their Scheduled status as the
    // list shows it now.
    if (type == InboxAgentType::Send)
        preUpdateRepeatingReminders();
    // The run follows itself from here; this screen follows it through the run centre.
    InboxAgentRun::start(type, m_bridge, userId ? UuidText::upper(*userId) : QString(), collectMessages.value_or(true));
}

// Attaches the screen to a run, whether just started or already under way. A run without a record
// is ignored, and so is the one already followed, which keeps its signals from being connected
// twice.
void LinkedInInboxViewModel::followRun(InboxAgentRun *run)
{
    RunRecord *record = run ? run->record() : nullptr;
    if (!record || m_run == run)
        return;
    m_run = run;
    // Kept apart from m_run so that handleRunEnded can tell that a run was being followed and deal
    // with its end just once.
    m_followingRun = true;
    setCurrentAgentType(run->type());
    setAgentRunBusy(true);
    // The connection lasts as long as both objects do, so the comparison drops progress from a run
    // the screen has since left.
    connect(&record->progress(), &ProcessingStateManager::progressChanged, this, [this, run] {
        if (m_run == run)
            showRunProgress();
    });
    // Shows what the run has reported so far; otherwise a screen opened midway would stay blank
    // until the next change.
    showRunProgress();
    // A script already running has sent its scriptStarted, so polling begins here; for one still
    // to come the connection below does it. Should both happen, startPolling ignores the second
    // call.
    if (run->type() == InboxAgentType::Draft && run->process())
        startPolling();
    connect(run, &InboxAgentRun::scriptStarted, this, [this, run] {
        if (m_run == run && run->type() == InboxAgentType::Draft)
            startPolling();
    });
}

// Leaves the status line alone while there is no message. The count is added only with a known
// total: "Reading" at 3 of 12 becomes "Reading (3/12)", with a total of 0 it stays "Reading".
void LinkedInInboxViewModel::showRunProgress()
{
    RunRecord *record = m_run ? m_run->record() : nullptr;
    if (!record || record->progress().progressMessage().isEmpty())
        return;
    const ProcessingStateManager &progress = record->progress();
    const QString counted = progress.totalProfiles() > 0 ? QStringLiteral(" (%1/%2)").arg(progress.currentIndex()).arg(progress.totalProfiles()) : QString();
    setStatusMessage(progress.progressMessage() + counted);
}

// Hears of runs other than its own. If the followed run still has a record in the run centre,
// something else ended and nothing changes. Otherwise the screen lets go of the run, stops polling
// and unlocks, and only then shows the outcome.
void LinkedInInboxViewModel::handleRunEnded(RunKind kind)
{
    // A draft of one conversation ended, not the agent run this screen follows.
    if (kind != RunKind::InboxAgents || (m_run && SessionServices::currentRuns().recordOf(m_run)))
        return;
    // Reads and lowers the flag in one step, so a second notice of the same end does nothing.
    if (!std::exchange(m_followingRun, false))
        return;
    m_run = nullptr;
    // The sync after the run reads what the poll has not.
    stopPolling();
    setAgentRunBusy(false);
    setCurrentAgentType(std::nullopt);
    // With no outcome to take, the screen is unlocked but no closing words appear.
    const std::optional<RunOutcome> outcome = SessionServices::currentRuns().takeOutcome(RunFlow::Inbox);
    if (!outcome)
        return;
    // The end of a sync under way would write over the run's words: they follow it.
    if (m_syncing) {
        // Held until performManualSync is through and calls showKeptOutcomeWhenSettled.
        m_keptOutcome = outcome;
        return;
    }
    showRunOutcome(*outcome, true);
}

// A finished run leads into a sync if the caller asks for one. Any other end is remembered in
// m_shownRunEnd, so that setMessagesLoadStatus does not write over it.
void LinkedInInboxViewModel::showRunOutcome(const RunOutcome &outcome, bool syncAfterFinish)
{
    if (outcome.end == RunEnd::Finished && syncAfterFinish) {
        // The sync's own words follow.
        m_shownRunEnd.reset();
        setStatusMessage(outcome.message + QStringLiteral(" Refreshing your conversations..."));
        manualSync();
        return;
    }
    m_shownRunEnd = outcome.message;
    // Failures and the daily limit go out through lastError; other ends, such as a stop, are plain
    // status text.
    if (outcome.end == RunEnd::Failed || outcome.end == RunEnd::DailyLimit)
        setLastError(outcome.message);
    else
        setStatusMessage(outcome.message);
}

// For routine loading texts, which must give way to a run's closing words. They are held back only
// while the status or the error still equals those words; once something else stands there they
// are written again.
void LinkedInInboxViewModel::setMessagesLoadStatus(const QString &text)
{
    // A failure's words reach the line a step later: they are on their way while lastError holds them.
    const bool endShown = m_shownRunEnd && (m_statusMessage == *m_shownRunEnd || m_lastError == *m_shownRunEnd);
    if (!endShown)
        setStatusMessage(text);
}

// Moves the reminders of repeating, scheduled conversations on by their interval, counted from
// now: an interval of 7 puts the next one 7 days ahead. Candidates are gathered in a list of their
// own, so the loop that sets reminders does not walk m_chatThreads while it may change.
void LinkedInInboxViewModel::preUpdateRepeatingReminders()
{
    m_logger.info(QStringLiteral("[Send Agent Pre-Update] Checking for repeating reminders on scheduled items."));
    QList<ChatThreadInfo> candidates;
    for (const ChatThreadInfo &thread : std::as_const(m_chatThreads)) {
        // Treating an unset interval as 0 filters it out, which is what makes the plain
        // dereference in the second loop valid.
        if (thread.status == MessageStatus::Scheduled && thread.reminderRepeat && thread.reminderIntervalDays.value_or(0) >= 1)
            candidates.append(thread);
    }
    if (candidates.isEmpty()) {
        m_logger.info(QStringLiteral("[Send Agent Pre-Update] No chats found requiring reminder updates before Send Agent run."));
        return;
    }
    m_logger.info(QStringLiteral("[Send Agent Pre-Update] Found %1 chats with repeating reminders to update.").arg(candidates.size()));
    for (const ChatThreadInfo &thread : std::as_const(candidates)) {
        const int days = *thread.reminderIntervalDays;
        // The one arg(days) fills both %2 places, as QString::arg replaces every occurrence of the
        // lowest marker.
        m_logger.info(QStringLiteral("[Send Agent Pre-Update] Updating reminder for chat %1 to %2 days from now (interval: %2 days).").arg(thread.id).arg(days));
        setReminder(thread.id, days, true, thread.reminderTaskText);
    }
}

// Polling and the loading flag end at once, but the run is merely asked to stop. It stays followed
// until handleRunEnded hears of its end. With no run to stop, the status line is just emptied.
void LinkedInInboxViewModel::stopAgent()
{
    m_logger.info(QStringLiteral("Stop Agent requested."));
    stopPolling();
    setIsLoading(false);
    RunRecord *record = m_run ? m_run->record() : nullptr;
    if (!record) {
        setStatusMessage(QString());
        return;
    }
    // The run ends once its script has ended; the screen shows "Agent stopped." then.
    record->requestStop();
}

// At most one timer exists, and a non-null pointer means polling is on. A repeated call returns
// early and so keeps the check time and the collected messages of the polling under way.
void LinkedInInboxViewModel::startPolling()
{
    if (m_chatUpdateTimer)
        return;
    // Whole seconds: the scripts stamp their rows so, and a row of this second must be read.
    QDateTime start = Clock::now().toUTC();
    // A start at 10:15:42.700 becomes 10:15:42.000, so a row stamped 10:15:42 does not count as
    // older than the start.
    start.setTime(QTime(start.time().hour(), start.time().minute(), start.time().second()));
    m_lastMessageCheckTimestamp = start;
    m_polledMessages.clear();
    m_chatUpdateTimer = new QTimer(this);
    // At least 1 ms, because a scaled interval of 0 would make the timer fire on every pass of the
    // event loop.
    m_chatUpdateTimer->setInterval(qMax(1, DelayScale::scaledMs(pollIntervalMs)));
    connect(m_chatUpdateTimer, &QTimer::timeout, this, &LinkedInInboxViewModel::chatUpdateTimerFired);
    m_chatUpdateTimer->start();
    m_logger.info(QStringLiteral("Started chat update timer."));
}

void LinkedInInboxViewModel::stopPolling()
{
    if (!m_chatUpdateTimer)
        return;
    delete m_chatUpdateTimer;
    // Must be reset after the delete: startPolling would take a leftover pointer for a running
    // timer and never start again.
    m_chatUpdateTimer = nullptr;
    m_logger.info(QStringLiteral("Stopped chat update timer."));
}

void LinkedInInboxViewModel::chatUpdateTimerFired()
{
    m_logger.info(QStringLiteral("Chat update timer fired."));
    checkForNewMessages();
}

// Writes or rewrites the reply for the open conversation. The markers are set before the script is
// started, so the screen shows the work at once; handleDraftCreatorLaunch and
// handleDraftCreatorEnded take them down.
void LinkedInInboxViewModel::generateDraft()
{
    const std::optional<QUuid> userId = m_account->userId();
    if (!m_selectedChatID || !userId) {
        m_logger.error(QStringLiteral("Cannot generate draft: No chat selected or user not authenticated."));
        setLastError(QStringLiteral("Choose a conversation to write a reply for."));
        setStatusMessage(QStringLiteral("Choose a conversation to write a reply for."));
        return;
    }
    // Copied, so that a later change of selection does not redirect the draft to another
    // conversation.
    const QString chatId = *m_selectedChatID;
    // The marker alone is not enough, since handleDraftCreatorLaunch clears it as soon as the
    // script has started; isDrafting is asked as well.
    if (m_isGeneratingDraftForChatId == chatId || InboxDraftRun::isDrafting(chatId)) {
        setStatusMessage(QStringLiteral("A reply is already being written for this conversation."));
        return;
    }
    std::optional<QUuid> existingDraft;
    for (const LinkedInMessage &line : std::as_const(m_messages)) {
        if (line.chatId == chatId && line.status == MessageStatus::Draft) {
            existingDraft = line.id;
            break;
        }
    }
    m_logger.info(QStringLiteral("Initiating draft generation for chat ID: %1").arg(chatId));
    setIsGeneratingDraftForChatId(chatId);
    // An existing draft is marked by its own id, a first draft by a new one that no line has;
    // showsNewDraftPlaceholder relies on that difference.
    setRegeneratingMessageId(existingDraft.value_or(QUuid::createUuid()));
    setStatusMessage(QStringLiteral("Generating AI response..."));
    setLastError(std::nullopt);
    startDraftCreator(chatId, *userId, existingDraft.has_value(), false);
}

// Starts the script with two callbacks, one for the launch and one for the end. Both hold the view
// model weakly, because the screen may be gone by the time they are called.
void LinkedInInboxViewModel::startDraftCreator(const QString &chatId, QUuid userId, bool forceRegenerate, bool forCard)
{
    QPointer<LinkedInInboxViewModel> self(this);
    const InboxDraftRun::Request request{chatId, UuidText::upper(userId), forceRegenerate, partnerNameOf(chatId)};
    InboxDraftRun::start(
        m_bridge, request,
        [self, chatId, forCard](const AutomationResult &result) {
            if (self)
                self->handleDraftCreatorLaunch(chatId, forCard, result);
        },
        [self, chatId, forCard](int status) {
            // The return value tells the run whether this screen dealt with the end: false if it
            // no longer exists, true otherwise.
            if (!self)
                return false;
            // A negative status only takes the markers down, without a message; zero and above go
            // to handleDraftCreatorEnded as the script's result.
            if (status < 0)
                self->clearDraftMarkers(chatId);
            else
                self->handleDraftCreatorEnded(chatId, status, forCard);
            return true;
        });
}

void LinkedInInboxViewModel::handleDraftCreatorLaunch(const QString &chatId, bool forCard, const AutomationResult &result)
{
    const QString prefix = forCard ? QStringLiteral("[Staple] ") : QString();
    // The pane's marker ends with the start; the card's with the script.
    if (!forCard && m_isGeneratingDraftForChatId == chatId)
        setIsGeneratingDraftForChatId(std::nullopt);
    if (!result.succeeded) {
        const QString text = prefix + QStringLiteral("Failed to start draft creator script for chat %1: %2").arg(chatId, result.error.description);
        m_logger.error(text);
        clearDraftMarkers(chatId);
        setLastError(AutomationFailure::couldNotStart(QStringLiteral("The reply"), result.error));
        return;
    }
    m_logger.info(prefix + QStringLiteral("Draft creator script started successfully for chat %1: %2").arg(chatId, result.message));
}

// Takes the conversation id by value because it is needed again after the awaited fetch. A
// non-zero status is a failure; for a card only the queue entry changes, for the open conversation
// its messages are loaded again.
QCoro::Task<> LinkedInInboxViewModel::handleDraftCreatorEnded(QString chatId, int status, bool forCard)
{
    const QString prefix = forCard ? QStringLiteral("[Staple] ") : QString();
    if (status != 0) {
        const QString text = prefix + QStringLiteral("Draft generation script failed for chat %1. Status: %2").arg(chatId).arg(status);
        m_logger.error(text);
        clearDraftMarkers(chatId);
        setLastError(QStringLiteral("No reply could be written. Try again."));
        co_return;
    }
    if (forCard) {
        clearDraftMarkers(chatId);
        m_logger.info(QStringLiteral("[Staple] Draft creator script finished successfully for chat %1.").arg(chatId));
        setStatusMessage(QStringLiteral("Your reply draft is ready."));
        for (qsizetype index = 0; index < m_stapleQueue.size(); ++index) {
            if (m_stapleQueue.at(index).id == chatId) {
                // Changes a copy and hands it to setStapleQueue, so the update passes through the
                // setter. If the conversation has left the queue, nothing is altered.
                QList<ChatThreadInfo> queue = m_stapleQueue;
                queue[index].status = MessageStatus::Draft;
                setStapleQueue(queue);
                break;
            }
        }
        co_return;
    }
    m_logger.info(QStringLiteral("Draft creator script finished successfully for chat %1. Refreshing messages.").arg(chatId));
    setStatusMessage(QStringLiteral("Your reply draft is ready. Showing it..."));
    QPointer<LinkedInInboxViewModel> self(this);
    // The markers come down only after this fetch, so the regenerating id stays in place until the
    // lines have been reloaded.
    co_await fetchMessages(chatId);
    if (!self)
        co_return;
    setStatusMessage(QStringLiteral("Your reply draft is ready."));
    clearDraftMarkers(chatId);
}

void LinkedInInboxViewModel::clearDraftMarkers(const QString &chatId)
{
    // Compared first, so that the end of one draft does not take down the generating marker of
    // another conversation.
    if (m_isGeneratingDraftForChatId == chatId)
        setIsGeneratingDraftForChatId(std::nullopt);
    setRegeneratingMessageId(std::nullopt);
}

// Raises the loading flag before the sync begins, which turns away a second sync and, through
// executeAgentRun, an agent start until performManualSync lowers it.
void LinkedInInboxViewModel::manualSync()
{
    m_logger.debug(QStringLiteral("manualSync() called. isReadyForDisplay: %1, isLoading: %2, isStapleViewActive: %3")
                       .arg(m_isReadyForDisplay)
                       .arg(isLoading())
                       .arg(m_isStapleViewActive));
    if (!m_isReadyForDisplay || isLoading()) {
        m_logger.error(QStringLiteral("Cannot sync: the inbox is not ready or already busy."));
        if (isLoading())
            setStatusMessage(QStringLiteral("Wait until the run or the refresh under way has finished."));
        return;
    }
    m_logger.info(QStringLiteral("Manual Sync triggered."));
    setStatusMessage(QStringLiteral("Refreshing your conversations..."));
    setIsLoading(true);
    performManualSync();
}

// The list is loaded first, then the selection is checked against it, and only then are messages
// fetched, so none are requested for a conversation that has gone from the list.
QCoro::Task<> LinkedInInboxViewModel::performManualSync()
{
    QPointer<LinkedInInboxViewModel> self(this);
    // While this is set, handleRunEnded keeps a run's outcome back instead of showing it.
    m_syncing = true;
    co_await fetchChatThreads();
    if (!self)
        co_return;
    bool listed = false;
    for (const ChatThreadInfo &thread : std::as_const(m_chatThreads))
        listed = listed || (m_selectedChatID && thread.id == *m_selectedChatID);
    // A selection missing from the new list moves to the first conversation, or to none when the
    // list is empty.
    if (m_selectedChatID && !listed)
        setSelectedChatID(m_chatThreads.isEmpty() ? std::nullopt : std::optional<QString>(m_chatThreads.first().id));
    if (m_selectedChatID) {
        co_await fetchMessages(*m_selectedChatID);
        if (!self)
            co_return;
    }
    m_syncing = false;
    setIsLoading(false);
    setStatusMessage(QStringLiteral("Your conversations are up to date."));
    // A run may have been followed during the sync; its progress replaces the closing words just
    // written.
    if (m_followingRun)
        showRunProgress();
    setIsReadyForDisplay(true);
    if (!m_isStapleViewActive) {
        // Covers a sync that began with nothing selected.
        if (!m_chatThreads.isEmpty() && !m_selectedChatID)
            setSelectedChatID(m_chatThreads.first().id);
    } else {
        // Rebuilt from the fresh list, so the position may no longer fit: index 5 in a queue of 3
        // cards goes back to 0.
        setStapleQueue(cardQueueFrom(m_chatThreads));
        if (m_stapleQueue.isEmpty() || m_currentStapleIndex >= m_stapleQueue.size())
            setCurrentStapleIndex(0);
        m_logger.info(QStringLiteral("Refreshed the card queue after sync: %1 cards.").arg(m_stapleQueue.size()));
    }
    // Comes last: it does nothing while the syncing or loading flag is up, and the run's words are
    // meant to replace those of the sync.
    showKeptOutcomeWhenSettled();
}

// If another run is followed or the screen is busy, the outcome stays kept for a later call. The
// exchange empties it, so it is shown once, and false prevents a further sync right after this
// one.
void LinkedInInboxViewModel::showKeptOutcomeWhenSettled()
{
    if (!m_keptOutcome || m_followingRun || m_syncing || isLoading())
        return;
    showRunOutcome(*std::exchange(m_keptOutcome, std::nullopt), false);
}
