// LinkedInInboxViewModel: bulk selection of conversations, and the bulk approve and unschedule
// as the screen starts and shows them; the rows move in an InboxBulkRun.
#include "features/inbox/LinkedInInboxViewModel.h"

#include "models/CountText.h"
#include "models/UuidText.h"

#include <algorithm>

// Rebuilt from m_chatThreads on every call, so a status just changed by setThreadStatus counts at
// once and there is no cached set to keep in step. A thread holds one status, so an id found here
// is not also in scheduledChatIDs, and an empty thread list gives an empty set.
QSet<QString> LinkedInInboxViewModel::draftChatIDs() const
{
    QSet<QString> ids;
    for (const ChatThreadInfo &thread : m_chatThreads) {
        if (thread.status == MessageStatus::Draft)
            ids.insert(thread.id);
    }
    return ids;
}

QSet<QString> LinkedInInboxViewModel::scheduledChatIDs() const
{
    QSet<QString> ids;
    for (const ChatThreadInfo &thread : m_chatThreads) {
        if (thread.status == MessageStatus::Scheduled)
            ids.insert(thread.id);
    }
    return ids;
}

// True exactly when toggleBulkSelectionMode would not turn back at its first check, so the two
// conditions have to change together.
bool LinkedInInboxViewModel::hasActionableChats() const
{
    return !draftChatIDs().isEmpty() || !scheduledChatIDs().isEmpty();
}

void LinkedInInboxViewModel::toggleBulkSelectionMode()
{
    const QSet<QString> drafts = draftChatIDs();
    const QSet<QString> scheduled = scheduledChatIDs();
    if (drafts.isEmpty() && scheduled.isEmpty()) {
        m_logger.info(QStringLiteral("No items available for bulk selection."));
        return;
    }
    if (!m_isContactSelectionModeActive) {
        setIsContactSelectionModeActive(true);
        // Drafts win when both kinds exist: with 3 drafts and 5 scheduled conversations the 3
        // drafts are selected, and the 5 are selected only when there is no draft at all.
        setSelectedContactIDs(drafts.isEmpty() ? scheduled : drafts);
        m_logger.info(QStringLiteral("Entered bulk select mode. Selected all %1 %2.")
                          .arg(m_selectedContactIDs.size())
                          .arg(drafts.isEmpty() ? QStringLiteral("scheduled") : QStringLiteral("drafts")));
        return;
    }
    setSelectedContactIDs({});
    setIsContactSelectionModeActive(false);
    m_logger.info(QStringLiteral("Exited bulk select mode."));
}

// Settles the action from the selection, then the user, then which conversations are free to move,
// and hands over to startBulkRun. Every check that can end the call comes before that, so a
// refused action has started no run.
void LinkedInInboxViewModel::performBulkAction()
{
    if (!m_isContactSelectionModeActive || m_selectedContactIDs.isEmpty()) {
        m_logger.error(QStringLiteral("Cannot perform bulk action: Not in selection mode or no items selected."));
        return;
    }
    // The action follows the whole selection: approve when any selected conversation has a draft.
    const bool approve = !(draftChatIDs() & m_selectedContactIDs).isEmpty();
    // Looked at only when no selected conversation has a draft, so the two flags are never both
    // true. With 1 draft and 4 scheduled selected, the action is approve, and all 5 ids go on to
    // the steps below, not just the draft.
    const bool unschedule = !approve && !(scheduledChatIDs() & m_selectedContactIDs).isEmpty();
    if (!approve && !unschedule) {
        m_logger.error(QStringLiteral("Selected items have no actionable status (.none). Cannot perform bulk action."));
        return;
    }
    m_logger.info(QStringLiteral("Performing bulk action: %1 for %2 items.")
                      .arg(approve ? QStringLiteral("Approve/Schedule") : QStringLiteral("Unschedule"))
                      .arg(m_selectedContactIDs.size()));
    const std::optional<QUuid> userId = m_account->userId();
    if (!userId) {
        m_logger.error(approve ? QStringLiteral("[BulkApprove] AuthService.shared.currentUser is nil. Cannot schedule messages.")
                               : QStringLiteral("User ID not available, cannot unschedule messages."));
        setLastError(signedOutText());
        setStatusMessage(signedOutText());
        setIsContactSelectionModeActive(false);
        return;
    }
    // Busy conversations are left out one by one, so they do not hold up the others: of 5 selected
    // with 2 being changed, 3 go on.
    QStringList chatIds;
    for (const QString &chatId : std::as_const(m_selectedContactIDs)) {
        if (m_chatsBeingMoved.contains(chatId))
            m_logger.error(QStringLiteral("Chat %1 is being changed already; left out of the bulk action.").arg(chatId));
        else
            chatIds.append(chatId);
    }
    // A QSet has no fixed order; sorting gives the log and the run the same order for the same
    // selection.
    std::sort(chatIds.begin(), chatIds.end());
    // The empty test comes first, so beginMove is not asked to claim nothing. When the claim
    // succeeds it lasts until showBulkEnd calls endMove. When it does not, selection and mode stay
    // as they are, so the user can try again.
    if (chatIds.isEmpty() || !beginMove(chatIds)) {
        setStatusMessage(QStringLiteral("Another change of this conversation is in progress."));
        return;
    }
    startBulkRun(approve ? InboxBulkRun::Action::Approve : InboxBulkRun::Action::Unschedule, chatIds, *userId);
}

// Expects chatIds to be claimed by beginMove already. It returns once the run is started; the
// outcome arrives later in the callback, which leads to showBulkEnd.
void LinkedInInboxViewModel::startBulkRun(InboxBulkRun::Action action, const QStringList &chatIds, QUuid userId)
{
    setIsLoading(true);
    setLastError(std::nullopt);
    if (action == InboxBulkRun::Action::Unschedule)
        setStatusMessage(QStringLiteral("Unscheduling the messages of %1...").arg(CountText::of(chatIds.size(), QStringLiteral("conversation"), QStringLiteral("conversations"))));
    m_logger.info(QStringLiteral("Moving the messages of %1").arg(chatIds.join(QStringLiteral(", "))));
    // The rows move whether or not this screen is still shown when they have.
    QPointer<LinkedInInboxViewModel> self(this);
    // The callback outlives this call, so it holds its own copies of action and chatIds. The
    // QPointer turns null once the view model is destroyed, and the returned bool tells the run
    // whether a screen took the result.
    InboxBulkRun::start(action, heldQueries(userId), chatIds, userId, [self, action, chatIds](const InboxBulkResult &result) {
        if (!self)
            return false;
        self->showBulkEnd(action, chatIds, result);
        return true;
    });
}

void LinkedInInboxViewModel::showBulkEnd(InboxBulkRun::Action action, const QStringList &chatIds, const InboxBulkResult &result)
{
    // Released before the error is looked at, so success and failure both end the claim taken in
    // performBulkAction.
    endMove(chatIds);
    const bool approve = action == InboxBulkRun::Action::Approve;
    if (result.error) {
        failBulk(InboxBulkRun::failurePrefix(action), approve ? QStringLiteral("Error scheduling messages.") : QStringLiteral("Error unscheduling messages."),
                 *result.error);
        return;
    }
    m_logger.info(QStringLiteral("Successfully moved %1 messages.").arg(result.movedRows));
    // Only conversations in movedChats change status: if 5 were sent and 3 are in the map, the
    // other 2 keep the status they had. The key is the conversation id; for an approve the value
    // is the id its scheduled message gets on screen.
    for (auto it = result.movedChats.constBegin(); it != result.movedChats.constEnd(); ++it) {
        setThreadStatus(it.key(), approve ? MessageStatus::Scheduled : MessageStatus::Draft);
        if (approve && m_selectedChatID == it.key())
            markSelectedDraftScheduled(it.key(), it.value());
    }
    finishBulk(InboxBulkRun::outcomeOf(action, result).message);
}

// The open conversation shows its status in m_messages as well as in the thread list, so its draft
// line is changed separately. Only the first draft line is changed, and the loop ends right there,
// so it does not walk on through a list that setLineStatus may have altered.
void LinkedInInboxViewModel::markSelectedDraftScheduled(const QString &chatId, const QUuid &scheduledId)
{
    for (const LinkedInMessage &line : std::as_const(m_messages)) {
        if (line.chatId == chatId && line.status == MessageStatus::Draft) {
            setLineStatus(line.id, MessageStatus::Scheduled, scheduledId);
            m_logger.debug(QStringLiteral("Updated local message %1 status to scheduled after bulk action.").arg(UuidText::upper(scheduledId)));
            return;
        }
    }
    m_logger.error(QStringLiteral("Could not find local draft message to update status for chat %1 after bulk schedule.").arg(chatId));
}

void LinkedInInboxViewModel::failBulk(const QString &prefix, const QString &status, const BackendError &error)
{
    setIsContactSelectionModeActive(false);
    reportFailure(prefix, status, Failure::fromBackend(error));
}

// The list is fetched last, after selection, mode and loading flag are reset. Until it arrives,
// the screen shows the statuses showBulkEnd set by hand.
void LinkedInInboxViewModel::finishBulk(const QString &status)
{
    setSelectedContactIDs({});
    setIsContactSelectionModeActive(false);
    setIsLoading(false);
    setStatusMessage(status);
    fetchChatThreads();
}
