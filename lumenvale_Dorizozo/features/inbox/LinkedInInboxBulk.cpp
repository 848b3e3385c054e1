// LinkedInInboxViewModel: bulk selection of conversations and the bulk approve and unschedule.
// Each moves every found row in three requests per 100 ids (read, write, delete with the
// deleted rows returned); rows whose source was gone meanwhile are taken back.
#include "features/inbox/LinkedInInboxViewModel.h"

#include "features/inbox/InboxPayloads.h"
#include "features/inbox/InboxQueries.h"
#include "models/UuidText.h"
#include "platform/Clock.h"
#include "platform/backend/BackendClient.h"

#include <QJsonArray>

#include <algorithm>

// Named (not anonymous), as coroutine frames hold these types.
namespace inbox_bulk {

QStringList lowerIdsOf(const QList<QUuid> &ids)
{
    QStringList texts;
    for (const QUuid &id : ids)
        texts.append(UuidText::lower(id));
    return texts;
}

// Deletes these rows of the user (unsent ones only for scheduled_messages) and returns the ids
// that were deleted.
QCoro::Task<BackendResult<QSet<QString>>> deleteBulkRows(InboxQueries queries, QString table, QList<QUuid> ids, bool unsentOnly)
{
    QSet<QString> deleted;
    for (const QStringList &chunk : InboxQueries::chunks(lowerIdsOf(ids))) {
        BackendQuery remove = queries.table(table);
        remove.deleteRows().eq(QStringLiteral("user_id"), queries.userFilter()).in(QStringLiteral("id"), chunk);
        if (unsentOnly)
            remove.eq(QStringLiteral("is_sent"), false);
        remove.returning(QStringLiteral("id"));
        const BackendResult<QueryResponse> answer = co_await remove.execute();
        if (!answer)
            co_return answer.error();
        for (const QJsonValue &row : answer->rows()) {
            if (const std::optional<QUuid> id = UuidText::parse(row.toObject().value(QStringLiteral("id")).toString()))
                deleted.insert(UuidText::lower(*id));
        }
    }
    co_return deleted;
}

template<typename Row>
QCoro::Task<BackendResult<QList<Row>>> bulkRowsOfChats(InboxQueries queries, QString table, QStringList chatIds, bool unsentOnly)
{
    QList<Row> rows;
    for (const QStringList &chunk : InboxQueries::chunks(chatIds)) {
        BackendQuery select = queries.table(table);
        select.select(QStringLiteral("*")).eq(QStringLiteral("user_id"), queries.userFilter()).in(QStringLiteral("chat_id"), chunk);
        if (unsentOnly)
            select.eq(QStringLiteral("is_sent"), false);
        select.order(QStringLiteral("id"));
        const BackendResult<QList<Row>> page = co_await InboxQueries::allRows<Row>(select);
        if (!page)
            co_return page.error();
        rows.append(page.value());
    }
    co_return rows;
}

// One bulk move: the rows are written to `target`, then their sources are deleted (unsent ones
// only from scheduled_messages) with the deleted ids returned, and a written row whose source
// was gone meanwhile is taken back. writtenIds[i] was made from sourceIds[i].
struct InboxBulkMove
{
    QString target;
    QJsonArray rows;
    bool upsertById = false;
    QString source;
    QList<QUuid> sourceIds;
    QList<QUuid> writtenIds;
};

// The lower-case ids of the sources that moved.
QCoro::Task<BackendResult<QSet<QString>>> moveInboxRows(InboxQueries queries, InboxBulkMove move)
{
    BackendQuery write = queries.table(move.target);
    if (move.upsertById)
        write.upsert(move.rows, QStringLiteral("id"));
    else
        write.insert(move.rows);
    write.returningNothing();
    const BackendResult<QueryResponse> written = co_await write.execute();
    if (!written)
        co_return written.error();
    const bool fromScheduled = move.source == QStringLiteral("scheduled_messages");
    const BackendResult<QSet<QString>> deleted = co_await deleteBulkRows(queries, move.source, move.sourceIds, fromScheduled);
    if (!deleted)
        co_return deleted.error();
    QList<QUuid> takenBack;
    for (qsizetype index = 0; index < move.sourceIds.size(); ++index) {
        if (!deleted->contains(UuidText::lower(move.sourceIds.at(index))))
            takenBack.append(move.writtenIds.at(index));
    }
    if (!takenBack.isEmpty()) {
        const BackendResult<QSet<QString>> removed = co_await deleteBulkRows(queries, move.target, takenBack, !fromScheduled);
        if (!removed)
            co_return removed.error();
    }
    co_return deleted.value();
}

BackendError bulkNotFound(const QString &text)
{
    BackendError error = BackendError::badRequest(text);
    error.kind = BackendError::Kind::NotFound;
    error.httpStatus = 404;
    return error;
}

} // namespace inbox_bulk

using namespace inbox_bulk;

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

void LinkedInInboxViewModel::performBulkAction()
{
    if (!m_isContactSelectionModeActive || m_selectedContactIDs.isEmpty()) {
        m_logger.error(QStringLiteral("Cannot perform bulk action: Not in selection mode or no items selected."));
        return;
    }
    // The action follows the whole selection: approve when any selected conversation has a draft.
    const bool approve = !(draftChatIDs() & m_selectedContactIDs).isEmpty();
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
        setLastError(approve ? QStringLiteral("Authentication error: Current user not found. Cannot schedule.")
                             : QStringLiteral("Authentication error. Cannot unschedule."));
        setStatusMessage(approve ? QStringLiteral("Error: Not authenticated (no current user).") : QStringLiteral("Error: Not authenticated."));
        setIsContactSelectionModeActive(false);
        return;
    }
    QStringList chatIds;
    for (const QString &chatId : std::as_const(m_selectedContactIDs)) {
        if (m_chatsBeingMoved.contains(chatId))
            m_logger.error(QStringLiteral("Chat %1 is being changed already; left out of the bulk action.").arg(chatId));
        else
            chatIds.append(chatId);
    }
    std::sort(chatIds.begin(), chatIds.end());
    if (chatIds.isEmpty() || !beginMove(chatIds)) {
        setStatusMessage(QStringLiteral("Another change of this conversation is in progress."));
        return;
    }
    if (approve)
        approveSelectedMessages(chatIds, *userId);
    else
        unscheduleSelectedMessages(chatIds, *userId);
}

QCoro::Task<> LinkedInInboxViewModel::approveSelectedMessages(QStringList chatIds, QUuid userId)
{
    m_logger.info(QStringLiteral("[BulkApprove] Entered approveAndScheduleSelectedMessages."));
    setIsLoading(true);
    setLastError(std::nullopt);
    QPointer<LinkedInInboxViewModel> self(this);
    const InboxQueries queries(client(), userId);
    const QString prefix = QStringLiteral("Failed to schedule messages: ");
    const QString failureStatus = QStringLiteral("Error scheduling messages.");
    m_logger.info(QStringLiteral("Fetching drafts for scheduling: %1").arg(chatIds.join(QStringLiteral(", "))));
    const BackendResult<QList<MessageDraft>> drafts = co_await bulkRowsOfChats<MessageDraft>(queries, QStringLiteral("message_drafts"), chatIds, false);
    if (!self)
        co_return;
    BackendResult<QSet<QString>> unsent = drafts ? BackendResult<QSet<QString>>(QSet<QString>()) : drafts.error();
    if (drafts) {
        unsent = co_await queries.chatsWithUnsentMessages(chatIds);
        if (!self)
            co_return;
    }
    if (!unsent) {
        endMove(chatIds);
        failBulk(prefix, failureStatus, unsent.error());
        co_return;
    }
    // A conversation that already waits for the send agent gets no second message.
    QList<MessageDraft> movable;
    for (const MessageDraft &draft : drafts.value()) {
        if (!unsent->contains(draft.chatId.value_or(QString())))
            movable.append(draft);
    }
    if (movable.isEmpty()) {
        m_logger.error(QStringLiteral("No valid drafts found in database for selected chat IDs."));
        endMove(chatIds);
        failBulk(prefix, failureStatus, bulkNotFound(QStringLiteral("Selected drafts not found.")));
        co_return;
    }
    InboxBulkMove move{QStringLiteral("scheduled_messages"), {}, false, QStringLiteral("message_drafts"), {}, {}};
    QHash<QString, QUuid> scheduledIdOfDraft;
    const QDateTime now = Clock::now();
    for (const MessageDraft &draft : std::as_const(movable)) {
        const ScheduledMessagePayload payload{QUuid::createUuid(), draft.chatId.value_or(QString()), draft.draftText.value_or(QString()),
                                              now, false, userId, draft.createdBy.value_or(QStringLiteral("User"))};
        move.rows.append(payload.toJson());
        move.sourceIds.append(draft.id);
        move.writtenIds.append(payload.id);
        scheduledIdOfDraft.insert(UuidText::lower(draft.id), payload.id);
    }
    m_logger.info(QStringLiteral("Inserting %1 messages into scheduled_messages.").arg(move.rows.size()));
    m_logger.info(QStringLiteral("Deleting %1 drafts from message_drafts.").arg(move.sourceIds.size()));
    const BackendResult<QSet<QString>> moved = co_await moveInboxRows(queries, move);
    if (!self)
        co_return;
    if (!moved) {
        endMove(chatIds);
        failBulk(prefix, failureStatus, moved.error());
        co_return;
    }
    QHash<QString, QUuid> movedChats; // chat id -> its new scheduled row
    for (const MessageDraft &draft : std::as_const(movable)) {
        if (moved->contains(UuidText::lower(draft.id)))
            movedChats.insert(draft.chatId.value_or(QString()), scheduledIdOfDraft.value(UuidText::lower(draft.id)));
    }
    endMove(chatIds);
    m_logger.info(QStringLiteral("Successfully scheduled %1 messages.").arg(movedChats.size()));
    for (auto it = movedChats.constBegin(); it != movedChats.constEnd(); ++it) {
        setThreadStatus(it.key(), MessageStatus::Scheduled);
        if (m_selectedChatID != it.key())
            continue;
        std::optional<QUuid> draftLine;
        for (const LinkedInMessage &line : std::as_const(m_messages)) {
            if (line.chatId == it.key() && line.status == MessageStatus::Draft) {
                draftLine = line.id;
                break;
            }
        }
        if (draftLine) {
            setLineStatus(*draftLine, MessageStatus::Scheduled, it.value());
            m_logger.debug(QStringLiteral("Updated local message %1 status to scheduled after bulk action.").arg(UuidText::upper(it.value())));
        } else {
            m_logger.error(QStringLiteral("Could not find local draft message to update status for chat %1 after bulk schedule.").arg(it.key()));
        }
    }
    finishBulk(static_cast<int>(movedChats.size()), QStringLiteral(" message(s) scheduled successfully."));
}

QCoro::Task<> LinkedInInboxViewModel::unscheduleSelectedMessages(QStringList chatIds, QUuid userId)
{
    setIsLoading(true);
    setStatusMessage(QStringLiteral("Unscheduling %1 message(s)...").arg(chatIds.size()));
    setLastError(std::nullopt);
    QPointer<LinkedInInboxViewModel> self(this);
    const InboxQueries queries(client(), userId);
    const QString prefix = QStringLiteral("Failed to unschedule messages: ");
    const QString failureStatus = QStringLiteral("Error unscheduling messages.");
    m_logger.info(QStringLiteral("Fetching scheduled messages for unscheduling: %1").arg(chatIds.join(QStringLiteral(", "))));
    const BackendResult<QList<FetchedScheduledMessage>> scheduled =
        co_await bulkRowsOfChats<FetchedScheduledMessage>(queries, QStringLiteral("scheduled_messages"), chatIds, true);
    if (!self)
        co_return;
    if (!scheduled || scheduled->isEmpty()) {
        endMove(chatIds);
        if (scheduled)
            m_logger.error(QStringLiteral("No valid scheduled messages found in database for selected chat IDs."));
        failBulk(prefix, failureStatus, scheduled ? bulkNotFound(QStringLiteral("Selected scheduled messages not found.")) : scheduled.error());
        co_return;
    }
    InboxBulkMove move{QStringLiteral("message_drafts"), {}, true, QStringLiteral("scheduled_messages"), {}, {}};
    for (const FetchedScheduledMessage &message : scheduled.value()) {
        MessageDraft draft;
        draft.id = message.id;
        draft.chatId = message.chatId;
        draft.draftText = message.draftText.value_or(QString());
        draft.createdBy = message.createdBy.value_or(QStringLiteral("User"));
        draft.userId = userId;
        move.rows.append(draft.toJson());
        move.sourceIds.append(message.id);
    }
    move.writtenIds = move.sourceIds;
    m_logger.info(QStringLiteral("Upserting %1 messages into message_drafts.").arg(move.rows.size()));
    m_logger.info(QStringLiteral("Deleting %1 scheduled messages from scheduled_messages.").arg(move.sourceIds.size()));
    const BackendResult<QSet<QString>> deleted = co_await moveInboxRows(queries, move);
    if (!self)
        co_return;
    if (!deleted) {
        endMove(chatIds);
        failBulk(prefix, failureStatus, deleted.error());
        co_return;
    }
    QSet<QString> movedChats;
    for (const FetchedScheduledMessage &message : scheduled.value()) {
        if (deleted->contains(UuidText::lower(message.id)))
            movedChats.insert(message.chatId.value_or(QString()));
    }
    endMove(chatIds);
    const int moved = static_cast<int>(deleted->size());
    m_logger.info(QStringLiteral("Successfully unscheduled %1 messages.").arg(moved));
    for (const QString &chatId : std::as_const(movedChats))
        setThreadStatus(chatId, MessageStatus::Draft);
    finishBulk(moved, QStringLiteral(" message(s) moved back to drafts."));
}

void LinkedInInboxViewModel::failBulk(const QString &prefix, const QString &status, const BackendError &error)
{
    setIsContactSelectionModeActive(false);
    reportFailure(prefix + error.description(), status);
}

void LinkedInInboxViewModel::finishBulk(int rowCount, const QString &suffix)
{
    setSelectedContactIDs({});
    setIsContactSelectionModeActive(false);
    setIsLoading(false);
    setStatusMessage(QString::number(rowCount) + suffix);
    fetchChatThreads();
}
