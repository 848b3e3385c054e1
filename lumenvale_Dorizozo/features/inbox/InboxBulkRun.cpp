/*
 * Moves messages in bulk between the tables message_drafts and scheduled_messages, in either
 * direction. An action reads the rows of the selected conversations, builds the rows for the other
 * table and hands both lists to moveInboxRows(), which writes first and deletes afterwards, so a
 * failed write leaves the sources untouched. The ids that the delete returns decide what counts as
 * moved. InboxBulkRun wraps this in a record of the run centre, offers the result to the screen
 * that started it and leaves a worded outcome in the record if no screen took it.
 */
#include "features/inbox/InboxBulkRun.h"

#include "features/inbox/InboxPayloads.h"
#include "models/CountText.h"
#include "models/UuidText.h"
#include "platform/Clock.h"
#include "platform/backend/BackendClient.h"
#include "services/failure/FailureWords.h"
#include "services/runs/ProcessingStateManager.h"
#include "services/session/SessionServices.h"

#include <QJsonArray>

// Each action moves every found row in three requests per 100 ids (read, write, delete with the
// deleted rows returned); rows whose source was gone meanwhile are taken back. Named (not
// anonymous), as coroutine frames hold these types.
namespace inbox_bulk {

// Ids are compared as lower-case text throughout, because a QSet of strings would treat two
// spellings of one UUID as different.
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
        // A message that was sent between the read and this delete no longer matches the filter.
        // It stays in the table and its id is missing from the answer.
        if (unsentOnly)
            remove.eq(QStringLiteral("is_sent"), false);
        remove.returning(QStringLiteral("id"));
        const BackendResult<QueryResponse> answer = co_await remove.execute();
        if (!answer)
            co_return answer.error();
        // The returned ids, not the requested ones, make up the result, so a row that was already
        // gone is not reported as deleted. Each id is parsed and written again in lower case,
        // whatever its spelling in the answer.
        for (const QJsonValue &row : answer->rows()) {
            if (const std::optional<QUuid> id = UuidText::parse(row.toObject().value(QStringLiteral("id")).toString()))
                deleted.insert(UuidText::lower(*id));
        }
    }
    co_return deleted;
}

// Collects all rows of the given conversations, chunk by chunk. An error in one chunk ends the
// read without a partial list, so no move is built from incomplete rows.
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
    // True when the written rows reuse existing ids, as unscheduling does: a row with the same id
    // in the target is then replaced instead of causing a conflict. Approvals create new ids and
    // use a plain insert.
    bool upsertById = false;
    QString source;
    QList<QUuid> sourceIds;
    // Must be as long as sourceIds and in the same order, since moveInboxRows() looks up both with
    // one index.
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
    // Guards the unsent rule in both directions: here for the source, and negated below for the
    // target. The two tables are each other's source and target, so exactly one of the two deletes
    // is limited to unsent rows.
    const bool fromScheduled = move.source == QStringLiteral("scheduled_messages");
    const BackendResult<QSet<QString>> deleted = co_await deleteBulkRows(queries, move.source, move.sourceIds, fromScheduled);
    if (!deleted)
        co_return deleted.error();
    QList<QUuid> takenBack;
    // For example, drafts A, B and C were written as S1, S2 and S3, but the delete returned only A
    // and C. B was gone meanwhile, so S2 is taken back and the result is A and C.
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

// Only the text of the bad request is kept; kind and status are overwritten so that callers see a
// 404.
BackendError bulkNotFound(const QString &text)
{
    BackendError error = BackendError::badRequest(text);
    error.kind = BackendError::Kind::NotFound;
    error.httpStatus = 404;
    return error;
}

// Every draft of the conversations that do not wait for the send agent already, moved into
// scheduled_messages.
QCoro::Task<InboxBulkResult> scheduleDraftsOfChats(InboxQueries queries, QStringList chatIds, QUuid userId)
{
    // The drafts are read first and then filtered by the conversations that already have an unsent
    // message, so the second query decides what may move.
    const BackendResult<QList<MessageDraft>> drafts = co_await bulkRowsOfChats<MessageDraft>(queries, QStringLiteral("message_drafts"), chatIds, false);
    if (!drafts)
        co_return InboxBulkResult{drafts.error(), {}, 0};
    const BackendResult<QSet<QString>> unsent = co_await queries.chatsWithUnsentMessages(chatIds);
    if (!unsent)
        co_return InboxBulkResult{unsent.error(), {}, 0};
    // A conversation that already waits for the send agent gets no second message.
    QList<MessageDraft> movable;
    for (const MessageDraft &draft : drafts.value()) {
        if (!unsent->contains(draft.chatId.value_or(QString())))
            movable.append(draft);
    }
    // Reached both when no draft was found and when each one found was filtered out. It also keeps
    // an empty row list from being sent.
    if (movable.isEmpty())
        co_return InboxBulkResult{bulkNotFound(QStringLiteral("Selected drafts not found.")), {}, 0};
    InboxBulkMove move{QStringLiteral("scheduled_messages"), {}, false, QStringLiteral("message_drafts"), {}, {}};
    // Links a draft to the new id of its scheduled row, as the delete below reports draft ids
    // only.
    QHash<QString, QUuid> scheduledIdOfDraft;
    // Read once, so the messages of one approval share the same time.
    const QDateTime now = Clock::now();
    for (const MessageDraft &draft : std::as_const(movable)) {
        const ScheduledMessagePayload payload{QUuid::createUuid(), draft.chatId.value_or(QString()), draft.draftText.value_or(QString()),
                                              now, false, userId, draft.createdBy.value_or(QStringLiteral("User"))};
        // The three appends belong together: they keep rows, sourceIds and writtenIds in step.
        move.rows.append(payload.toJson());
        move.sourceIds.append(draft.id);
        move.writtenIds.append(payload.id);
        scheduledIdOfDraft.insert(UuidText::lower(draft.id), payload.id);
    }
    const BackendResult<QSet<QString>> moved = co_await moveInboxRows(queries, move);
    if (!moved)
        co_return InboxBulkResult{moved.error(), {}, 0};
    InboxBulkResult result;
    for (const MessageDraft &draft : std::as_const(movable)) {
        // Drafts whose source was gone are left out, as their scheduled rows have been taken back.
        if (moved->contains(UuidText::lower(draft.id)))
            result.movedChats.insert(draft.chatId.value_or(QString()), scheduledIdOfDraft.value(UuidText::lower(draft.id)));
    }
    result.movedRows = static_cast<int>(result.movedChats.size());
    co_return result;
}

// Every unsent scheduled message of the conversations, moved back into message_drafts.
QCoro::Task<InboxBulkResult> unscheduleChats(InboxQueries queries, QStringList chatIds, QUuid userId)
{
    const BackendResult<QList<FetchedScheduledMessage>> scheduled =
        co_await bulkRowsOfChats<FetchedScheduledMessage>(queries, QStringLiteral("scheduled_messages"), chatIds, true);
    if (!scheduled)
        co_return InboxBulkResult{scheduled.error(), {}, 0};
    if (scheduled->isEmpty())
        co_return InboxBulkResult{bulkNotFound(QStringLiteral("Selected scheduled messages not found.")), {}, 0};
    // The flag true asks for an upsert, because the drafts below take over the ids of the
    // messages.
    InboxBulkMove move{QStringLiteral("message_drafts"), {}, true, QStringLiteral("scheduled_messages"), {}, {}};
    for (const FetchedScheduledMessage &message : scheduled.value()) {
        MessageDraft draft;
        // The draft keeps the id of the scheduled message, which is why writtenIds can simply
        // equal sourceIds.
        draft.id = message.id;
        draft.chatId = message.chatId;
        draft.draftText = message.draftText.value_or(QString());
        draft.createdBy = message.createdBy.value_or(QStringLiteral("User"));
        draft.userId = userId;
        move.rows.append(draft.toJson());
        move.sourceIds.append(message.id);
    }
    move.writtenIds = move.sourceIds;
    const BackendResult<QSet<QString>> deleted = co_await moveInboxRows(queries, move);
    if (!deleted)
        co_return InboxBulkResult{deleted.error(), {}, 0};
    InboxBulkResult result;
    for (const FetchedScheduledMessage &message : scheduled.value()) {
        // The null id stands for "no scheduled row": after unscheduling, the conversation has none
        // to point to.
        if (deleted->contains(UuidText::lower(message.id)))
            result.movedChats.insert(message.chatId.value_or(QString()), QUuid());
    }
    // Counts deleted rows, not conversations: three messages in two conversations give 3.
    result.movedRows = static_cast<int>(deleted->size());
    co_return result;
}

} // namespace inbox_bulk

void InboxBulkRun::start(Action action, const InboxQueries &queries, const QStringList &chatIds, const QUuid &userId, Ended ended)
{
    // Nobody receives the object; it deletes itself at the end of run(). The returned task may be
    // dropped, as a QCoro task starts at once and goes on without its handle.
    auto *bulk = new InboxBulkRun(action);
    bulk->run(queries, chatIds, userId, std::move(ended));
}

InboxBulkRun::InboxBulkRun(Action action)
    : m_action(action)
    , m_runs(&SessionServices::currentRuns())
{
    // Rows half moved are worse than a move that ends: the run has no Stop of its own.
    RunRecord *record = m_runs->beginRun(RunKind::InboxAgents, this);
    const QString phase = action == Action::Approve ? QStringLiteral("Scheduling messages...") : QStringLiteral("Unscheduling messages...");
    record->progress().setIsProcessing(true);
    record->progress().setCurrentPhase(phase);
    record->progress().setProgressMessage(phase);
}

QString InboxBulkRun::failurePrefix(Action action)
{
    return action == Action::Approve ? QStringLiteral("Failed to schedule messages: ") : QStringLiteral("Failed to unschedule messages: ");
}

RunOutcome InboxBulkRun::outcomeOf(Action action, const InboxBulkResult &result)
{
    // Cuts the trailing colon and space, so "Failed to schedule messages: " becomes "Failed to
    // schedule messages" before the reason is added.
    if (result.error)
        return {RunEnd::Failed, FailureWords::say({.failed = failurePrefix(action).chopped(2)}, Failure::fromBackend(*result.error))};
    const QString moved = CountText::of(result.movedRows, QStringLiteral("message"), QStringLiteral("messages"));
    return {RunEnd::Finished, action == Action::Approve ? QStringLiteral("%1 scheduled successfully.").arg(moved) : QStringLiteral("%1 moved back to drafts.").arg(moved)};
}

// The parameters are taken by value on purpose: the coroutine goes on after start() has returned,
// when references to the caller's arguments could dangle.
QCoro::Task<> InboxBulkRun::run(InboxQueries queries, QStringList chatIds, QUuid userId, Ended ended)
{
    // One co_await per statement: GCC ends the life of a conditional's co_await result too early.
    InboxBulkResult result;
    if (m_action == Action::Approve)
        result = co_await inbox_bulk::scheduleDraftsOfChats(queries, chatIds, userId);
    else
        result = co_await inbox_bulk::unscheduleChats(queries, chatIds, userId);
    // An empty callback counts as not shown. A result that was shown closes the record without an
    // outcome, so the same end is not told twice.
    const bool shown = ended && ended(result);
    // The run centre is held by a QPointer, since it may have gone while the requests were
    // awaited.
    if (m_runs)
        m_runs->endRun(this, shown ? std::nullopt : std::optional<RunOutcome>(outcomeOf(m_action, result)));
    deleteLater();
}
