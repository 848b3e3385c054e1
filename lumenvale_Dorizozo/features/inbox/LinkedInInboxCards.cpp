// LinkedInInboxViewModel: the card-by-card review. Cards are the conversations with a draft
// (or all); approving schedules the card's draft and moves on, archiving removes the card and
// shows the one that followed it.
#include "features/inbox/LinkedInInboxViewModel.h"

#include "features/inbox/InboxDraftRun.h"
#include "features/inbox/InboxParticipants.h"
#include "features/inbox/InboxQueries.h"
#include "models/CountText.h"
#include "platform/backend/BackendClient.h"
#include "services/failure/FailureWords.h"

// Keeps the order of the given threads. Of 10 threads with 3 drafts the 3 become cards; with no
// draft all 10 do, so the review is empty only when there are no threads.
QList<ChatThreadInfo> LinkedInInboxViewModel::cardQueueFrom(const QList<ChatThreadInfo> &threads) const
{
    QList<ChatThreadInfo> drafts;
    for (const ChatThreadInfo &thread : threads) {
        if (thread.status == MessageStatus::Draft)
            drafts.append(thread);
    }
    return drafts.isEmpty() ? threads : drafts;
}

void LinkedInInboxViewModel::activateStapleView()
{
    m_logger.info(QStringLiteral("Activating Staple View."));
    // The queue is a copy, so a later change to m_chatThreads does not reach it. Code that changes
    // a conversation during the review has to update the queue as well, as removeArchivedChat
    // does.
    const QList<ChatThreadInfo> queue = cardQueueFrom(m_chatThreads);
    if (draftChatIDs().isEmpty())
        m_logger.info(queue.isEmpty() ? QStringLiteral("No chats to process in staple view.")
                                      : QStringLiteral("No chats with drafts found for staple view, considering all chats."));
    // Queue and index are in place before the view is switched on, so it opens on the first card
    // and not on what an earlier review left behind.
    setStapleQueue(queue);
    setCurrentStapleIndex(0);
    setIsStapleViewActive(true);
    setSelectedChatID(std::nullopt);
    if (queue.isEmpty())
        setStatusMessage(QStringLiteral("No conversations wait for you right now."));
    else if (queue.size() == 1)
        setStatusMessage(QStringLiteral("1 conversation to go through."));
    else
        setStatusMessage(QStringLiteral("%1 conversations to go through, one card at a time.").arg(CountText::grouped(queue.size())));
}

void LinkedInInboxViewModel::deactivateStapleView()
{
    m_logger.info(QStringLiteral("Deactivating Staple View."));
    // The reverse of the order used to activate: the view is switched off first, so it is not
    // active while its queue is emptied.
    setIsStapleViewActive(false);
    setStapleQueue({});
    setCurrentStapleIndex(0);
    setSelectedChatID(m_chatThreads.isEmpty() ? std::nullopt : std::optional<QString>(m_chatThreads.first().id));
    setStatusMessage(QString());
}

// The index may end one past the last card: with 3 cards, index 2 becomes 3, and the review has
// run out. onLast only chooses the log text. The size is signed, so an empty queue compares with
// -1 and does not wrap around. Moving on also ends the card action.
void LinkedInInboxViewModel::advanceStapleCard()
{
    const bool onLast = m_currentStapleIndex >= m_stapleQueue.size() - 1;
    m_logger.info(onLast ? QStringLiteral("Advanced past the last card.") : QStringLiteral("Advanced to the next card."));
    setCurrentStapleIndex(m_currentStapleIndex + 1);
    setCardActionInProgress(false);
}

void LinkedInInboxViewModel::approveStapleCard()
{
    const std::optional<ChatThreadInfo> card = currentStapleChat();
    if (!card) {
        m_logger.error(QStringLiteral("Cannot approve staple card: No current card."));
        return;
    }
    if (card->status != MessageStatus::Draft) {
        m_logger.error(QStringLiteral("Cannot approve staple card: chat %1 has no draft.").arg(card->id));
        setCardActionInProgress(false);
        return;
    }
    if (m_cardActionInProgress) {
        m_logger.info(QStringLiteral("Card action already in progress for staple view."));
        return;
    }
    // Set before the coroutine starts, because that can suspend and return here while the backend
    // is still working. A second tap in that time stops at the check above.
    setCardActionInProgress(true);
    completeStapleApproval(*card);
}

// The card is taken by value, so it lives in the coroutine's frame; a reference to the caller's
// local would dangle after the first suspension. The steps run strictly in turn: fetch the draft,
// schedule it, mark the card, move on. Ends that leave the card current clear the in-progress flag
// themselves, while success leaves that to advanceStapleCard.
QCoro::Task<> LinkedInInboxViewModel::completeStapleApproval(ChatThreadInfo card)
{
    QPointer<LinkedInInboxViewModel> self(this);
    const std::optional<LinkedInMessage> draft = co_await fetchDraftForStaple(card.id);
    // The view model can be destroyed while the coroutine waits. After each wait the pointer is
    // tested before any member is touched.
    if (!self)
        co_return;
    if (!draft) {
        m_logger.error(QStringLiteral("Cannot approve staple card: the draft of chat %1 is missing.").arg(card.id));
        setCardActionInProgress(false);
        co_return;
    }
    const bool scheduled = co_await scheduleSingleMessage(*draft);
    if (!self)
        co_return;
    if (!scheduled) {
        // The card stays current and unmarked; scheduleSingleMessage said why.
        setCardActionInProgress(false);
        co_return;
    }
    // The card is looked up by id again, since the queue may have changed during the waits and a
    // remembered position could point to another card. The change is made in a copy and put back
    // through the setter.
    for (qsizetype index = 0; index < m_stapleQueue.size(); ++index) {
        if (m_stapleQueue.at(index).id == card.id) {
            QList<ChatThreadInfo> queue = m_stapleQueue;
            queue[index].status = MessageStatus::Scheduled;
            setStapleQueue(queue);
            break;
        }
    }
    advanceStapleCard();
}

// Gives nothing in four cases: signed out, view model gone, request failed, or no draft stored.
// The caller treats them alike; the log tells them apart, except when the view model is gone.
QCoro::Task<std::optional<LinkedInMessage>> LinkedInInboxViewModel::fetchDraftForStaple(QString chatId)
{
    const std::optional<QUuid> userId = m_account->userId();
    if (!userId) {
        m_logger.error(QStringLiteral("Cannot fetch draft: User ID not available."));
        co_return std::nullopt;
    }
    const InboxQueries queries(client(), *userId);
    QPointer<LinkedInInboxViewModel> self(this);
    const BackendResult<QList<MessageDraft>> drafts = co_await InboxQueries::allRows<MessageDraft>(queries.draftOf(chatId));
    if (!self)
        co_return std::nullopt;
    if (!drafts) {
        m_logger.error(QStringLiteral("Cannot fetch draft of chat %1: %2").arg(chatId, drafts.error().description()));
        co_return std::nullopt;
    }
    if (drafts->isEmpty()) {
        m_logger.error(QStringLiteral("No draft found for chat %1.").arg(chatId));
        co_return std::nullopt;
    }
    // Further rows are ignored, so one draft is scheduled for a card.
    co_return InboxParticipants::draftLine(drafts->first());
}

// Unlike approving, this asks nothing of the card's status, so a card without a draft can be
// archived. Both use the same in-progress flag, so one cannot start while the other is running.
void LinkedInInboxViewModel::archiveStapleCard()
{
    const std::optional<ChatThreadInfo> card = currentStapleChat();
    if (!card) {
        m_logger.error(QStringLiteral("Cannot archive staple card: No current card."));
        return;
    }
    if (m_cardActionInProgress) {
        m_logger.info(QStringLiteral("Card action already in progress for staple view (archive)."));
        return;
    }
    setCardActionInProgress(true);
    completeStapleArchive(*card);
}

// By the time archiveChat returns true, removeArchivedChat has already taken the card out of the
// queue. With cards A, B, C and B current at index 1, the queue becomes A, C and index 1 shows C;
// advancing as well would skip C.
QCoro::Task<> LinkedInInboxViewModel::completeStapleArchive(ChatThreadInfo card)
{
    QPointer<LinkedInInboxViewModel> self(this);
    const bool archived = co_await archiveChat(card.id);
    if (!self)
        co_return;
    // Archived: the card left the queue and the one that followed it is current now.
    // Not archived: the card stays and the review moves past it.
    if (archived)
        setCardActionInProgress(false);
    else
        advanceStapleCard();
}

// The backend is changed first and the local lists only after it has accepted, so a failed request
// leaves the conversation in the list and the queue. The row is marked as archived, not deleted.
QCoro::Task<bool> LinkedInInboxViewModel::archiveChat(QString chatId)
{
    const std::optional<QUuid> userId = m_account->userId();
    if (!userId) {
        m_logger.error(QStringLiteral("User ID not available, cannot archive chat."));
        setLastError(LinkedInInboxViewModel::signedOutText());
        co_return false;
    }
    m_logger.info(QStringLiteral("Attempting to archive chat %1").arg(chatId));
    QPointer<LinkedInInboxViewModel> self(this);
    const InboxQueries queries(client(), *userId);
    // The update is tied to both the conversation id and the user, so it cannot reach a row stored
    // for another user.
    BackendQuery update = queries.table(QStringLiteral("chat_threads"));
    update.update(QJsonObject{{QStringLiteral("archived"), true}})
        .eq(QStringLiteral("id"), chatId)
        .eq(QStringLiteral("user_id"), queries.userFilter())
        .returningNothing();
    const BackendResult<QueryResponse> answer = co_await update.execute();
    if (!self)
        co_return false;
    if (!answer) {
        m_logger.error(QStringLiteral("Failed to archive chat in Supabase: ") + answer.error().description());
        setLastError(FailureWords::say({.failed = QStringLiteral("The conversation was not archived")}, Failure::fromBackend(answer.error())));
        setStatusMessage(QStringLiteral("The conversation was not archived. Try again."));
        co_return false;
    }
    m_logger.info(QStringLiteral("Successfully archived chat %1 in Supabase.").arg(chatId));
    removeArchivedChat(chatId);
    co_return true;
}

// Removes the conversation from the thread list and, during a review, from the card queue too,
// then repairs what pointed at it: the card index and the selected conversation. An id found in
// neither list changes neither.
void LinkedInInboxViewModel::removeArchivedChat(const QString &chatId)
{
    for (qsizetype index = 0; index < m_chatThreads.size(); ++index) {
        if (m_chatThreads.at(index).id == chatId) {
            QList<ChatThreadInfo> threads = m_chatThreads;
            threads.removeAt(index);
            setChatThreads(threads);
            m_logger.info(QStringLiteral("Removed archived chat %1 from local chatThreads array.").arg(chatId));
            break;
        }
    }
    if (m_isStapleViewActive) {
        for (qsizetype position = 0; position < m_stapleQueue.size(); ++position) {
            if (m_stapleQueue.at(position).id != chatId)
                continue;
            // With index 2, removing position 0 lowers the index to 1 and the same card stays;
            // removing position 2 keeps the index, which now means the next card. If that was the
            // last card, the index equals the queue size and no card is left.
            QList<ChatThreadInfo> queue = m_stapleQueue;
            queue.removeAt(position);
            setStapleQueue(queue);
            m_logger.info(QStringLiteral("Removed archived chat %1 from staple queue.").arg(chatId));
            // The cards after it moved up one place: keep showing the one that followed it.
            if (position < m_currentStapleIndex)
                setCurrentStapleIndex(m_currentStapleIndex - 1);
            break;
        }
    }
    // The thread list has already lost the conversation, so the first entry is a different one, or
    // nothing is selected when the list is empty. The messages are cleared because they belonged
    // to the archived conversation. With nothing selected, as after activateStapleView, the
    // comparison is false.
    if (m_selectedChatID == chatId) {
        setSelectedChatID(m_chatThreads.isEmpty() ? std::nullopt : std::optional<QString>(m_chatThreads.first().id));
        setMessages({});
    }
    setStatusMessage(QStringLiteral("Conversation archived."));
    setLastError(std::nullopt);
    setCardActionInProgress(false);
}

// Nothing is awaited here, so the checks and marks are done in one go, with no gap for a second
// tap between them. The new draft itself is made by what startDraftCreator sets going.
QCoro::Task<> LinkedInInboxViewModel::regenerateStapleDraft(std::optional<QUuid> existingDraftId)
{
    const std::optional<ChatThreadInfo> card = currentStapleChat();
    const std::optional<QUuid> userId = m_account->userId();
    if (!card || !userId) {
        m_logger.error(QStringLiteral("Cannot regenerate staple: No current card or user not authenticated."));
        if (!card)
            m_logger.error(QStringLiteral("[Staple] currentStapleChat is nil."));
        if (!userId)
            m_logger.error(QStringLiteral("[Staple] userId is nil."));
        co_return;
    }
    m_logger.info(QStringLiteral("[Staple] Regenerate action tapped for chat ID: %1").arg(card->id));
    // The field covers a draft this view model is waiting for; InboxDraftRun is asked as well, so
    // a run that the field does not show also blocks a second one.
    if (m_isGeneratingDraftForChatId == card->id || InboxDraftRun::isDrafting(card->id)) {
        m_logger.error(QStringLiteral("[Staple] Regeneration is already specifically in progress for chat %1.").arg(card->id));
        co_return;
    }
    const bool wasDraft = card->status == MessageStatus::Draft;
    setIsGeneratingDraftForChatId(card->id);
    // The given id is used only when the card really is a draft. A scheduled card, or a draft
    // without an id, gets a fresh UUID, so the mark is set in either case.
    setRegeneratingMessageId(wasDraft && existingDraftId ? *existingDraftId : QUuid::createUuid());
    setStatusMessage(QStringLiteral("Generating AI response..."));
    setLastError(std::nullopt);
    startDraftCreator(card->id, *userId, wasDraft, true);
}

// Returns an empty list whatever was gathered before, so the caller shows no partial conversation.
// Only the log separates a failure from a conversation without messages.
QList<LinkedInMessage> LinkedInInboxViewModel::failStapleFetch(const QString &chatId, const BackendError &error)
{
    m_logger.error(QStringLiteral("Failed to fetch messages for staple view, chatID %1: %2").arg(chatId, error.description()));
    return {};
}

// Three requests run one after another, and their lines are joined in that order: stored messages,
// then the draft, then the unsent scheduled ones, with no sorting here. For 10 stored messages, a
// draft and 2 scheduled ones the result has 13 lines. If one request fails, the whole result is
// empty.
QCoro::Task<QList<LinkedInMessage>> LinkedInInboxViewModel::fetchAllMessagesForStaple(QString chatId)
{
    m_logger.info(QStringLiteral("Attempting to fetch all messages for staple view for chatID %1.").arg(chatId));
    const std::optional<QUuid> userId = m_account->userId();
    if (!userId) {
        m_logger.error(QStringLiteral("User ID not available for fetching messages for staple view."));
        co_return QList<LinkedInMessage>();
    }
    const QString partnerName = partnerNameOf(chatId);
    const InboxQueries queries(client(), *userId);
    QPointer<LinkedInInboxViewModel> self(this);
    const BackendResult<QList<StoredMessage>> stored = co_await InboxQueries::allRows<StoredMessage>(queries.storedMessagesOf(chatId));
    // Tested before the error, because failStapleFetch writes to the view model's logger.
    if (!self)
        co_return QList<LinkedInMessage>();
    if (!stored)
        co_return failStapleFetch(chatId, stored.error());
    QList<LinkedInMessage> lines = InboxParticipants::convertStoredMessages(stored.value(), partnerName);

    const BackendResult<QList<MessageDraft>> drafts = co_await InboxQueries::allRows<MessageDraft>(queries.draftOf(chatId));
    if (!self)
        co_return QList<LinkedInMessage>();
    if (!drafts)
        co_return failStapleFetch(chatId, drafts.error());
    // No draft is a normal case here, unlike in fetchDraftForStaple: the conversation is simply
    // shown without one.
    if (!drafts->isEmpty())
        lines.append(InboxParticipants::draftLine(drafts->first()));

    const BackendResult<QList<FetchedScheduledMessage>> scheduled = co_await InboxQueries::allRows<FetchedScheduledMessage>(queries.unsentMessagesOf(chatId));
    if (!self)
        co_return QList<LinkedInMessage>();
    if (!scheduled)
        co_return failStapleFetch(chatId, scheduled.error());
    for (const FetchedScheduledMessage &message : scheduled.value())
        lines.append(InboxParticipants::scheduledLine(message));
    m_logger.info(QStringLiteral("Successfully fetched a total of %1 messages (regular, draft, scheduled) for staple view, chatID %2.").arg(lines.size()).arg(chatId));
    co_return lines;
}
