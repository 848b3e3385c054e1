// LinkedInInboxViewModel: the send button (a due task, an edited draft or a new message), saving
// a draft, approving one draft into scheduled_messages and taking one scheduled message back.
// A move writes its new row, then deletes its source row (rows returned); a source already gone
// takes the new row back.
#include "features/inbox/LinkedInInboxViewModel.h"

#include "features/inbox/InboxPayloads.h"
#include "features/inbox/InboxQueries.h"
#include "features/inbox/InboxTypingPlaces.h"
#include "models/UuidText.h"
#include "platform/Clock.h"
#include "platform/backend/BackendClient.h"
#include "services/session/SessionServices.h"
#include "services/session/UnsavedWork.h"

namespace {

// Written as created_by on rows whose text comes from the composer, and the fallback where a
// stored row gives no author. An edited draft therefore becomes "User" whoever wrote it first.
const QString inboxAuthorUser = QStringLiteral("User");

// The backend's account of a failed draft save, for the log.
Failure draftUpdateFailure(const BackendError &error)
{
    // The cause decides how the failure is treated; the two texts below differ only in how much of
    // the error they can spell out.
    const Failure::Cause cause = Failure::fromBackend(error).cause;
    // With httpStatus 0 the text carries just the error's own description; otherwise kind, message
    // and code are listed.
    if (error.httpStatus == 0)
        return Failure::because(cause, QStringLiteral("Failed to update draft in Supabase (Unknown Error): ") + error.description());
    // One arg() call with three texts replaces the markers in a single pass, so a "%2" inside the
    // backend's message is left as it is. An empty code is logged as "nil".
    return Failure::because(cause, QStringLiteral("Failed to update draft in Supabase (%1): %2 Code: %3")
                                       .arg(BackendError::kindName(error.kind), error.message, error.code.isEmpty() ? QStringLiteral("nil") : error.code));
}

} // namespace

// The order of the branches is the rule: a task being edited wins over a draft being edited, and a
// new message is sent when neither is set. Each branch checks its input, raises m_sendInFlight and
// starts a coroutine that nobody awaits here; that coroutine lowers the flag once its writes are
// answered. QCoro tasks start at once, so the first request is under way before this returns.
void LinkedInInboxViewModel::sendOrUpdateMessage()
{
    // This branch is refused by m_sendInFlight alone, not by isLoading(), so a task can be sent
    // while a list or a conversation is still loading.
    if (m_chatIdWithTaskBeingEdited) {
        const QString chatId = *m_chatIdWithTaskBeingEdited;
        const std::optional<QUuid> userId = m_account->userId();
        if (!userId || m_messageInput.isEmpty()) {
            m_logger.error(QStringLiteral("Cannot schedule task as message: Missing user ID or empty input."));
            if (m_messageInput.isEmpty())
                setStatusMessage(QStringLiteral("Cannot schedule an empty message."));
            return;
        }
        if (m_sendInFlight) {
            m_logger.error(QStringLiteral("Cannot schedule task as message: a send is already in flight."));
            setStatusMessage(QStringLiteral("Cannot send while loading."));
            return;
        }
        // The text is copied before the coroutine starts, so typing during the writes does not
        // change what is scheduled.
        const QString text = m_messageInput;
        m_sendInFlight = true;
        setIsLoading(true);
        setStatusMessage(QStringLiteral("Scheduling task as message..."));
        setLastError(std::nullopt);
        scheduleTaskAsMessage(chatId, text, *userId);
        return;
    }
    if (m_draftMessageBeingEdited) {
        const std::optional<QString> chatId = m_draftMessageBeingEdited->chatId;
        // An empty input or an absent chat id is only logged; the status line changes only when
        // something is loading or being sent.
        if (!chatId || m_messageInput.isEmpty() || isLoading() || m_sendInFlight) {
            m_logger.error(QStringLiteral("Cannot update draft: Missing chat ID, empty input, or already loading."));
            if (isLoading() || m_sendInFlight)
                setStatusMessage(QStringLiteral("Cannot update draft while loading."));
            return;
        }
        // Raised before the coroutine starts, so a second press during the save ends in the check
        // above.
        m_sendInFlight = true;
        setStatusMessage(QStringLiteral("Saving the draft..."));
        setIsLoading(true);
        setLastError(std::nullopt);
        // No text is passed on: saveEditedDraft reads m_messageInput before it first suspends, and
        // the input keeps the text until the save is known to have worked.
        saveEditedDraft(*chatId, m_draftMessageBeingEdited->id);
        return;
    }
    const std::optional<QUuid> userId = m_account->userId();
    if (!m_selectedChatID || !userId || m_messageInput.isEmpty() || isLoading() || m_sendInFlight) {
        m_logger.error(QStringLiteral("Cannot schedule new message: Missing chat ID, user ID, empty input, or already loading."));
        if (isLoading() || m_sendInFlight)
            setStatusMessage(QStringLiteral("Cannot send while loading."));
        return;
    }
    // Must be copied before setMessageInput empties the composer further down.
    const QString text = m_messageInput;
    m_sendInFlight = true;
    setIsLoading(true);
    setStatusMessage(QStringLiteral("Scheduling message..."));
    setLastError(std::nullopt);
    // Emptied before the backend has answered. The text now lives in the coroutine's parameter,
    // and scheduleNewMessage holds it again for the conversation if the insert fails.
    setMessageInput(QString());
    scheduleNewMessage(*m_selectedChatID, text, *userId);
}

// Two writes in order: the task's text goes into scheduled_messages, then the task is cleared on
// its chat_threads row. If the insert fails the task is not touched. The parameters are taken by
// value because the coroutine's frame outlives the call that started it.
QCoro::Task<> LinkedInInboxViewModel::scheduleTaskAsMessage(QString chatId, QString text, QUuid userId)
{
    // A QPointer turns null when the view model is destroyed. It has to be tested after each
    // co_await before a member is touched; the other coroutines here follow the same pattern.
    QPointer<LinkedInInboxViewModel> self(this);
    const InboxQueries queries(client(), userId);
    const ScheduledMessagePayload payload{QUuid::createUuid(), chatId, text, Clock::now(), false, userId, inboxAuthorUser};
    m_logger.info(QStringLiteral("Inserting task as scheduled message for chat %1.").arg(chatId));
    BackendQuery insert = queries.table(QStringLiteral("scheduled_messages"));
    insert.insert(payload.toJson()).returningNothing();
    BackendResult<QueryResponse> answer = co_await insert.execute();
    if (!self)
        co_return;
    // The second write's result goes into the same variable, so the single test of answer further
    // down covers a failure of either write.
    if (answer) {
        m_logger.info(QStringLiteral("Clearing reminder task text for chat %1 after scheduling message.").arg(chatId));
        BackendQuery clear = queries.table(QStringLiteral("chat_threads"));
        clear.update(TaskClearPayload{}.toJson())
            .eq(QStringLiteral("id"), chatId)
            .eq(QStringLiteral("user_id"), queries.userFilter())
            .returningNothing();
        answer = co_await clear.execute();
        if (!self)
            co_return;
    }
    // Lowered ahead of the failure test, so that a failed attempt can be repeated.
    m_sendInFlight = false;
    if (!answer) {
        reportFailure(QStringLiteral("Failed to schedule task as message: "), QStringLiteral("Error scheduling task."), Failure::fromBackend(answer.error()));
        co_return;
    }
    m_logger.info(QStringLiteral("Successfully cleared reminder task text for chat %1.").arg(chatId));
    // Brings the listed conversation in line with what the two writes did, without waiting for a
    // reload.
    changeThread(chatId, [](ChatThreadInfo &thread) {
        thread.reminderTaskText.reset();
        thread.status = MessageStatus::Scheduled;
    });
    // The conversation shows its own reply again, unless the founder has gone on to another.
    if (m_chatIdWithTaskBeingEdited == chatId) {
        setChatIdWithTaskBeingEdited(std::nullopt);
        showComposerPlace();
    }
    setIsLoading(false);
    setStatusMessage(QStringLiteral("Task scheduled as message."));
    // fetchMessages turns away a chat that is not selected, so for a conversation the founder has
    // left, the list is reloaded instead.
    if (m_selectedChatID == chatId) {
        m_logger.info(QStringLiteral("Refreshing messages for chat %1 after scheduling task.").arg(chatId));
        co_await fetchMessages(chatId);
    } else {
        m_logger.info(QStringLiteral("Refreshing chat threads after scheduling task for non-selected chat %1.").arg(chatId));
        co_await fetchChatThreads();
    }
}

// Wraps updateDraft with the composer's side of the save: on success the held changes are released
// and the editing ends, on failure the input and the editing state stay so the founder can try
// again.
QCoro::Task<> LinkedInInboxViewModel::saveEditedDraft(QString chatId, QUuid draftId)
{
    QPointer<LinkedInInboxViewModel> self(this);
    // The text is copied into updateDraft's parameter at the call; later typing does not reach
    // this save.
    const bool saved = co_await updateDraft(chatId, m_messageInput);
    if (!self)
        co_return;
    m_sendInFlight = false;
    // updateDraft has already reported the failure to the founder, so only a log line is added.
    if (!saved) {
        m_logger.error(QStringLiteral("Draft update failed, leaving input and editing state as is."));
        co_return;
    }
    // Released only once the backend has the text, and by draftId rather than by whatever is being
    // edited now, since the founder may have opened another draft during the save.
    SessionServices::currentUnsavedWork().release(InboxTypingPlaces::draftChangesKey(draftId));
    // Still edited here, the draft's editing ends and the conversation's reply shows again.
    if (m_draftMessageBeingEdited && m_draftMessageBeingEdited->id == draftId)
        setDraftMessageBeingEdited(std::nullopt);
    m_logger.info(QStringLiteral("Draft update successful, cleared input and editing state."));
}

// Writes the text to message_drafts, then to the matching line on screen. True means the backend
// took the text, even if no line on screen matched; false means it did not, or that the view model
// is gone.
QCoro::Task<bool> LinkedInInboxViewModel::updateDraft(QString chatId, QString text)
{
    const std::optional<QUuid> userId = m_account->userId();
    const QString failureStatus = QStringLiteral("Draft update failed.");
    if (!userId) {
        m_logger.error(QStringLiteral("User ID not available, cannot update draft."));
        reportFailure(QStringLiteral("Failed to update draft: "), failureStatus,
                      Failure::because(Failure::Cause::SessionEnded, QStringLiteral("Authentication error updating draft.")));
        co_return false;
    }
    m_logger.info(QStringLiteral("Attempting to update draft for chat %1. Setting created_by to '%2'").arg(chatId, inboxAuthorUser));
    QPointer<LinkedInInboxViewModel> self(this);
    const DraftUpdatePayload payload{chatId, UuidText::upper(*userId), text, inboxAuthorUser};
    BackendQuery upsert = heldQueries(*userId).table(QStringLiteral("message_drafts"));
    // The conflict target is the pair of conversation and user, and the payload carries no draft
    // id: saving again overwrites the row of that pair instead of adding a second one.
    upsert.upsert(payload.toJson(), QStringLiteral("chat_id, user_id")).returningNothing();
    const BackendResult<QueryResponse> answer = co_await upsert.execute();
    // The caller cannot tell this false from a failed save, so it tests its own pointer before it
    // reads the result.
    if (!self)
        co_return false;
    if (!answer) {
        reportFailure(QStringLiteral("Failed to update draft: "), failureStatus, draftUpdateFailure(answer.error()));
        co_return false;
    }
    m_logger.info(QStringLiteral("Successfully upserted draft for chat %1 in Supabase.").arg(chatId));
    // Only the first draft line of the conversation is changed; the return inside the loop leaves
    // any further one alone.
    for (qsizetype index = 0; index < m_messages.size(); ++index) {
        const LinkedInMessage &line = m_messages.at(index);
        if (line.chatId == chatId && line.status == MessageStatus::Draft) {
            // QList shares its data until written to, so changing the copy leaves m_messages as it
            // was until setMessages puts the whole list in place. `line` refers into the old list
            // and is not used after that.
            QList<LinkedInMessage> lines = m_messages;
            lines[index].content = text;
            setMessages(lines);
            m_logger.info(QStringLiteral("Updated local draft message content for chat %1.").arg(chatId));
            setStatusMessage(QStringLiteral("Draft saved."));
            setIsLoading(false);
            co_return true;
        }
    }
    // The founder may have opened another conversation during the save, so finding no draft line
    // does not undo the success; a sync brings the screen up to date instead.
    m_logger.error(QStringLiteral("Could not find local draft message to update after Supabase success for chat %1. Triggering sync.").arg(chatId));
    setIsLoading(false);
    setStatusMessage(QStringLiteral("Draft saved."));
    manualSync();
    co_return true;
}

// Inserts one row into scheduled_messages. The composer was emptied by the caller, so this
// coroutine's text parameter is what the failure path has left to restore from.
QCoro::Task<> LinkedInInboxViewModel::scheduleNewMessage(QString chatId, QString text, QUuid userId)
{
    QPointer<LinkedInInboxViewModel> self(this);
    const ScheduledMessagePayload payload{QUuid::createUuid(), chatId, text, Clock::now(), false, userId, inboxAuthorUser};
    m_logger.info(QStringLiteral("Scheduling new user message for chat %1.").arg(chatId));
    BackendQuery insert = InboxQueries(client(), userId).table(QStringLiteral("scheduled_messages"));
    insert.insert(payload.toJson()).returningNothing();
    const BackendResult<QueryResponse> answer = co_await insert.execute();
    if (!self)
        co_return;
    m_sendInFlight = false;
    if (!answer) {
        reportFailure(QStringLiteral("Failed to schedule new message: "), QStringLiteral("Error scheduling message."), Failure::fromBackend(answer.error()));
        // The text is the founder's: held again for its conversation unless something new was
        // typed there, and shown again while that conversation's reply is.
        UnsavedWork &home = SessionServices::currentUnsavedWork();
        // A reply already held under this key is newer than the failed text and is kept; the
        // failed text is put back only when the place is empty.
        if (!home.holds(InboxTypingPlaces::replyKey(chatId)))
            home.hold(InboxTypingPlaces::reply(chatId, partnerNameOf(chatId)), text);
        // The composer is redrawn only if it still shows this conversation's own reply. With a
        // draft or a task being edited, or another chat selected, the held text waits until the
        // founder returns.
        if (m_selectedChatID == chatId && !m_draftMessageBeingEdited && !m_chatIdWithTaskBeingEdited)
            showComposerPlace();
        co_return;
    }
    setThreadStatus(chatId, MessageStatus::Scheduled);
    // The busy state is dropped before the refresh, which raises its own when it starts.
    setIsLoading(false);
    setStatusMessage(QStringLiteral("Message scheduled."));
    // Does nothing when another conversation has been selected meanwhile.
    co_await fetchMessages(chatId);
}

// Sends a line to the move that fits its status: a draft is scheduled, a scheduled message becomes
// a draft again. The moves take the line by value, so it may come from m_messages even though they
// replace that list later.
void LinkedInInboxViewModel::toggleScheduleStatus(const LinkedInMessage &line)
{
    m_logger.info(QStringLiteral("Toggle schedule status requested for message ID (local): %1, current status: %2")
                      .arg(UuidText::upper(line.id))
                      .arg(static_cast<int>(line.status)));
    // Both moves dereference the chat id, so a line without one stops here.
    if (!line.chatId) {
        m_logger.error(QStringLiteral("Cannot toggle status: Message missing chat ID."));
        setLastError(QStringLiteral("This message is incomplete, so it cannot be changed."));
        return;
    }
    // There is no default case, so a compiler that checks switches can point out a status added
    // later.
    switch (line.status) {
    case MessageStatus::None:
        m_logger.error(QStringLiteral("Attempted to toggle schedule status for a message with status .none. Ignoring."));
        return;
    case MessageStatus::Draft:
        scheduleSingleMessage(line);
        return;
    case MessageStatus::Scheduled:
        unscheduleSingleMessage(line);
        return;
    }
}

// The common entry of both moves. A returned user id means the conversation is now claimed, and
// the caller has to give it back with endMove on each path where the view model still exists.
// nullopt means nothing was claimed and the founder has already been told why.
std::optional<QUuid> LinkedInInboxViewModel::claimLineMove(const LinkedInMessage &line, bool lineComplete, const LineMoveTexts &texts)
{
    const std::optional<QUuid> userId = m_account->userId();
    if (!userId) {
        m_logger.error(QStringLiteral("User ID not available, cannot %1 single message.").arg(texts.verb));
        setLastError(LinkedInInboxViewModel::signedOutText());
        setStatusMessage(LinkedInInboxViewModel::signedOutText());
        return std::nullopt;
    }
    // What counts as complete is the caller's decision: scheduling needs text in the line,
    // unscheduling passes true.
    if (!line.chatId || !lineComplete) {
        m_logger.error(QStringLiteral("Cannot %1 single message: %2").arg(texts.verb, texts.incompleteLine));
        setLastError(texts.incompleteError);
        setStatusMessage(QStringLiteral("This message is incomplete, so it cannot be changed."));
        return std::nullopt;
    }
    // Claimed last, so the refusals above have nothing to give back. The claim is per
    // conversation, which keeps a second press, or a move the other way, from running between the
    // steps of this one.
    if (!beginMove({*line.chatId})) {
        m_logger.error(QStringLiteral("A change of chat %1 is already in progress; not %2.").arg(*line.chatId, texts.gerund));
        setStatusMessage(QStringLiteral("Another change of this conversation is in progress."));
        return std::nullopt;
    }
    return userId;
}

// Claims the conversation, looks up who wrote the draft, makes sure nothing unsent is scheduled
// for the chat, and only then moves the row. True is returned only for a completed move.
QCoro::Task<bool> LinkedInInboxViewModel::scheduleSingleMessage(LinkedInMessage line)
{
    const std::optional<QUuid> userId =
        claimLineMove(line, !line.content.isEmpty(),
                      {QStringLiteral("schedule"), QStringLiteral("scheduling"), QStringLiteral("Missing chat ID or content."),
                       QStringLiteral("Draft data incomplete.")});
    if (!userId)
        co_return false;
    const QString chatId = *line.chatId;
    QPointer<LinkedInInboxViewModel> self(this);
    const InboxQueries queries(client(), *userId);

    // The author is read from the stored draft because the scheduled row has to carry it on; the
    // line is not asked for it.
    BackendQuery authorQuery = queries.table(QStringLiteral("message_drafts"));
    authorQuery.select(QStringLiteral("created_by")).eq(QStringLiteral("id"), line.id).eq(QStringLiteral("user_id"), queries.userFilter()).limit(1);
    const BackendResult<QueryResponse> author = co_await authorQuery.execute();
    if (!self)
        co_return false;
    QString createdBy = inboxAuthorUser;
    // A failed lookup does not stop the move; the row is then written with "User" as its author.
    // An answer without rows is different: the draft no longer exists, so the move ends before
    // anything is written.
    if (!author) {
        m_logger.error(QStringLiteral("Error fetching draft created_by for %1: %2. Defaulting to 'User'.").arg(UuidText::upper(line.id), author.error().description()));
    } else if (author->rows().isEmpty()) {
        m_logger.error(QStringLiteral("Draft %1 is gone; nothing to schedule.").arg(UuidText::upper(line.id)));
        endMove({chatId});
        showSourceGone();
        co_return false;
    } else if (const QJsonValue value = author->rows().first().toObject().value(QStringLiteral("created_by")); value.isString()) {
        // Reached only for a JSON string. A null or absent created_by falls to the branch below
        // and keeps the default.
        createdBy = value.toString();
        m_logger.info(QStringLiteral("Fetched created_by ('%1') for draft %2 before scheduling.").arg(createdBy, UuidText::upper(line.id)));
    } else {
        m_logger.error(QStringLiteral("Could not fetch original created_by for draft %1. Defaulting to 'User'.").arg(UuidText::upper(line.id)));
    }

    // Asks by conversation, not by draft: one unsent row of any origin is enough to refuse. One id
    // is all that is needed to know that.
    BackendQuery existingQuery = queries.table(QStringLiteral("scheduled_messages"));
    existingQuery.select(QStringLiteral("id"))
        .eq(QStringLiteral("user_id"), queries.userFilter())
        .eq(QStringLiteral("chat_id"), chatId)
        .eq(QStringLiteral("is_sent"), false)
        .limit(1);
    const BackendResult<QueryResponse> existing = co_await existingQuery.execute();
    if (!self)
        co_return false;
    // Without an answer a second message for the same chat cannot be ruled out, so unlike the
    // author lookup this failure ends the move.
    if (!existing) {
        endMove({chatId});
        m_logger.error(QStringLiteral("Failed to check for existing scheduled message for chat %1: %2").arg(chatId, existing.error().description()));
        setLastError(QStringLiteral("Whether this message is already scheduled could not be checked. Try again."));
        setStatusMessage(QStringLiteral("The message was not scheduled. Try again."));
        co_return false;
    }
    if (!existing->rows().isEmpty()) {
        endMove({chatId});
        m_logger.error(QStringLiteral("Message for chat %1 is already scheduled. Skipping schedule action.").arg(chatId));
        setLineStatus(line.id, MessageStatus::Scheduled);
        setThreadStatus(chatId, MessageStatus::Scheduled);
        setStatusMessage(QStringLiteral("Already scheduled."));
        co_return false;
    }

    setIsLoading(true);
    setStatusMessage(QStringLiteral("Scheduling message..."));
    setLastError(std::nullopt);
    // Chosen here rather than by the backend, so that the move can delete exactly this row if it
    // has to be taken back, and the line can take it over on success.
    const QUuid scheduledId = QUuid::createUuid();
    m_logger.info(QStringLiteral("Inserting single message for chat %1 into scheduled_messages (created_by: %2).").arg(chatId, createdBy));
    const MoveOutcome outcome = co_await moveDraftToSchedule(*userId, line, scheduledId, createdBy);
    if (!self)
        co_return false;
    endMove({chatId});
    if (outcome == MoveOutcome::SourceGone) {
        showSourceGone();
        co_return false;
    }
    // failMove has already reported the error.
    if (outcome == MoveOutcome::Failed)
        co_return false;
    m_logger.info(QStringLiteral("Successfully scheduled single message for chat %1.").arg(chatId));
    setIsLoading(false);
    setStatusMessage(QStringLiteral("Message scheduled successfully."));
    // The line takes the new row's id along with its status. unscheduleSingleMessage later looks
    // for line.id in scheduled_messages, where the draft's old id would match nothing.
    setLineStatus(line.id, MessageStatus::Scheduled, scheduledId);
    setThreadStatus(chatId, MessageStatus::Scheduled);
    co_return true;
}

// Insert first, delete second, so the text is stored in at least one table at each moment. Expects
// a line that claimLineMove accepted, as the chat id is dereferenced without a test.
QCoro::Task<LinkedInInboxViewModel::MoveOutcome> LinkedInInboxViewModel::moveDraftToSchedule(QUuid userId, LinkedInMessage line,
                                                                                            QUuid scheduledId, QString createdBy)
{
    QPointer<LinkedInInboxViewModel> self(this);
    const InboxQueries queries(client(), userId);
    const QString prefix = QStringLiteral("Failed to schedule single message: ");
    const QString status = QStringLiteral("Error scheduling message.");
    const ScheduledMessagePayload payload{scheduledId, *line.chatId, line.content, Clock::now(), false, userId, createdBy};
    BackendQuery insert = queries.table(QStringLiteral("scheduled_messages"));
    insert.insert(payload.toJson()).returningNothing();
    const BackendResult<QueryResponse> inserted = co_await insert.execute();
    if (!self)
        co_return MoveOutcome::Failed;
    // Nothing has been written at this point, so the draft is left as it was and there is no row
    // to take back.
    if (!inserted)
        co_return failMove(prefix, status, inserted.error());
    m_logger.info(QStringLiteral("Deleting draft %1 from message_drafts.").arg(UuidText::upper(line.id)));
    BackendQuery remove = queries.table(QStringLiteral("message_drafts"));
    // A delete that matches no row is not an error. The returned ids are what tells
    // removeMoveSource whether this draft was really there to delete.
    remove.deleteRows().eq(QStringLiteral("id"), line.id).eq(QStringLiteral("user_id"), queries.userFilter()).returning(QStringLiteral("id"));
    // The draft was approved or replaced meanwhile: the row just written must not be sent twice.
    BackendQuery takeBack = queries.table(QStringLiteral("scheduled_messages"));
    // Prepared here but run only if the delete finds nothing. The is_sent condition keeps a row
    // that has been sent in the meantime.
    takeBack.deleteRows()
        .eq(QStringLiteral("id"), scheduledId)
        .eq(QStringLiteral("user_id"), queries.userFilter())
        .eq(QStringLiteral("is_sent"), false)
        .returningNothing();
    co_return co_await removeMoveSource(remove, takeBack, prefix, status);
}

// The second half of both moves. Rows returned by the delete mean Moved; an empty answer means the
// source was gone, so the new row is deleted too and the result is SourceGone. The queries are
// taken by value because they must outlive the caller's statement across the suspensions.
QCoro::Task<LinkedInInboxViewModel::MoveOutcome> LinkedInInboxViewModel::removeMoveSource(BackendQuery remove, BackendQuery takeBack,
                                                                                         QString prefix, QString status)
{
    QPointer<LinkedInInboxViewModel> self(this);
    const BackendResult<QueryResponse> removed = co_await remove.execute();
    if (!self)
        co_return MoveOutcome::Failed;
    // After an error it is not known whether the source row went. takeBack is not run: had the
    // delete gone through, it would remove the last copy.
    if (!removed)
        co_return failMove(prefix, status, removed.error());
    if (!removed->rows().isEmpty())
        co_return MoveOutcome::Moved;
    const BackendResult<QueryResponse> takenBack = co_await takeBack.execute();
    if (!self)
        co_return MoveOutcome::Failed;
    // A new row that could not be taken back counts as Failed, not as SourceGone, so the founder
    // sees the error.
    if (!takenBack)
        co_return failMove(prefix, status, takenBack.error());
    co_return MoveOutcome::SourceGone;
}

// Reports and returns in one expression, so a move can end with a single co_return. It uses
// members, so callers test their QPointer first.
LinkedInInboxViewModel::MoveOutcome LinkedInInboxViewModel::failMove(const QString &prefix, const QString &status, const BackendError &error)
{
    reportFailure(prefix, status, Failure::fromBackend(error));
    return MoveOutcome::Failed;
}

// Ends the busy state for a draft that was no longer there. The claim on the conversation is not
// given back here; callers do that themselves.
void LinkedInInboxViewModel::showSourceGone()
{
    setIsLoading(false);
    setStatusMessage(QStringLiteral("Message not found or already sent."));
}

// The way back from scheduled to draft. The claim is held from claimLineMove until the move has
// answered, and true is returned only when the scheduled row is gone and the draft is stored.
QCoro::Task<bool> LinkedInInboxViewModel::unscheduleSingleMessage(LinkedInMessage line)
{
    // The text is taken from the stored row, so an empty line on screen is no obstacle and only
    // the chat id is required.
    const std::optional<QUuid> userId = claimLineMove(line, true,
                                                      {QStringLiteral("unschedule"), QStringLiteral("unscheduling"),
                                                       QStringLiteral("Missing chat ID."), QStringLiteral("Message data incomplete for unschedule.")});
    if (!userId)
        co_return false;
    const QString chatId = *line.chatId;
    setIsLoading(true);
    setStatusMessage(QStringLiteral("Unscheduling message..."));
    setLastError(std::nullopt);
    QPointer<LinkedInInboxViewModel> self(this);
    const MoveOutcome outcome = co_await moveScheduledToDraft(*userId, line);
    if (!self)
        co_return false;
    endMove({chatId});
    // Also the result when the message was sent first: the line and the conversation lose their
    // pending mark instead of turning into a draft.
    if (outcome == MoveOutcome::SourceGone) {
        m_logger.error(QStringLiteral("Scheduled message for chat %1 not found for unscheduling.").arg(chatId));
        setLineStatus(line.id, MessageStatus::None);
        setThreadStatus(chatId, MessageStatus::None);
        setIsLoading(false);
        setStatusMessage(QStringLiteral("Message not found or already sent."));
        co_return false;
    }
    if (outcome == MoveOutcome::Failed)
        co_return false;
    m_logger.info(QStringLiteral("Successfully unscheduled message for chat %1.").arg(chatId));
    setIsLoading(false);
    setStatusMessage(QStringLiteral("Message unscheduled."));
    // No new id is passed, unlike after scheduling: the draft is stored under the scheduled row's
    // own id, so the line's id still fits.
    setLineStatus(line.id, MessageStatus::Draft);
    setThreadStatus(chatId, MessageStatus::Draft);
    co_return true;
}

// Reads the scheduled row, writes it as a draft, then deletes it through removeMoveSource. Text
// and author come from the backend, not from the line on screen.
QCoro::Task<LinkedInInboxViewModel::MoveOutcome> LinkedInInboxViewModel::moveScheduledToDraft(QUuid userId, LinkedInMessage line)
{
    QPointer<LinkedInInboxViewModel> self(this);
    const InboxQueries queries(client(), userId);
    const QString prefix = QStringLiteral("Failed to unschedule single message: ");
    const QString status = QStringLiteral("Error unscheduling message.");
    BackendQuery select = queries.table(QStringLiteral("scheduled_messages"));
    select.select(QStringLiteral("*"))
        .eq(QStringLiteral("id"), line.id)
        .eq(QStringLiteral("user_id"), queries.userFilter())
        .eq(QStringLiteral("is_sent"), false)
        .limit(1);
    const BackendResult<QList<FetchedScheduledMessage>> rows = co_await InboxQueries::allRows<FetchedScheduledMessage>(select);
    if (!self)
        co_return MoveOutcome::Failed;
    if (!rows)
        co_return failMove(prefix, status, rows.error());
    // Nothing has been written yet, so there is nothing to take back.
    if (rows->isEmpty())
        co_return MoveOutcome::SourceGone;
    // Refers into `rows`, which lives in the coroutine's frame, so it stays valid across the
    // awaits below.
    const FetchedScheduledMessage &row = rows->first();
    MessageDraft draft;
    // The draft reuses the scheduled row's id. takeBack below and the line on screen both rely on
    // that.
    draft.id = row.id;
    draft.chatId = *line.chatId;
    draft.draftText = row.draftText.value_or(QString());
    draft.createdBy = row.createdBy.value_or(inboxAuthorUser);
    draft.userId = userId;
    m_logger.info(QStringLiteral("Upserting unscheduled message back into message_drafts for chat %1 (created_by: %2).")
                      .arg(*line.chatId, row.createdBy.value_or(QStringLiteral("nil"))));
    BackendQuery upsert = queries.table(QStringLiteral("message_drafts"));
    // The conflict target is the id here, not the conversation as in updateDraft. Trying again
    // after a failed delete rewrites the same draft instead of adding another.
    upsert.upsert(draft.toJson(), QStringLiteral("id")).returningNothing();
    const BackendResult<QueryResponse> written = co_await upsert.execute();
    if (!self)
        co_return MoveOutcome::Failed;
    if (!written)
        co_return failMove(prefix, status, written.error());
    m_logger.info(QStringLiteral("Deleting message %1 from scheduled_messages.").arg(UuidText::upper(row.id)));
    BackendQuery remove = queries.table(QStringLiteral("scheduled_messages"));
    // The is_sent condition is repeated because the message may go out between the read and this
    // delete. It then matches no row, stays in scheduled_messages, and the empty answer makes
    // removeMoveSource run takeBack.
    remove.deleteRows()
        .eq(QStringLiteral("id"), row.id)
        .eq(QStringLiteral("user_id"), queries.userFilter())
        .eq(QStringLiteral("is_sent"), false)
        .returning(QStringLiteral("id"));
    // Sent meanwhile: the draft just written would offer it again.
    BackendQuery takeBack = queries.table(QStringLiteral("message_drafts"));
    takeBack.deleteRows().eq(QStringLiteral("id"), row.id).eq(QStringLiteral("user_id"), queries.userFilter()).returningNothing();
    co_return co_await removeMoveSource(remove, takeBack, prefix, status);
}

// Turns the task line of a conversation into composer text. The line leaves the list, and the
// stored chat id makes sendOrUpdateMessage take its task branch on the next send.
void LinkedInInboxViewModel::prepareTaskForEditing(const QString &chatIdArgument, const QString &taskArgument)
{
    // The task line's own action calls this with texts it holds; removing the line frees them.
    const QString chatId = chatIdArgument;
    const QString task = taskArgument;
    m_logger.info(QStringLiteral("Preparing task for editing for chat ID %1. Task: '%2'").arg(chatId, task));
    setChatIdWithTaskBeingEdited(chatId);
    bool removed = false;
    for (qsizetype index = 0; index < m_messages.size(); ++index) {
        const LinkedInMessage &line = m_messages.at(index);
        // Matched by chat, task mark and text, not by id, since fetchMessages gives the task line
        // a new random id on each load.
        if (line.chatId == chatId && line.isReminderTask && line.content == task) {
            m_logger.info(QStringLiteral("Removed ephemeral task message (ID: %1) from UI list.").arg(UuidText::upper(line.id)));
            QList<LinkedInMessage> lines = m_messages;
            lines.removeAt(index);
            // Replaces the list that `line` and `index` belong to, so the loop has to end right
            // after it.
            setMessages(lines);
            removed = true;
            break;
        }
    }
    // Only logged: the task is still put into the composer, as a reload may already have replaced
    // the lines.
    if (!removed)
        m_logger.error(QStringLiteral("Could not find ephemeral task message in UI list for chat ID %1 to remove.").arg(chatId));
    setMessageInput(task);
    setStatusMessage(QStringLiteral("Task ready for editing."));
}
