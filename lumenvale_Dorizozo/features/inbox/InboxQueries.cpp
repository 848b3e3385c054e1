/*
 * Builds and runs the inbox's table reads for one user. Queries start in table(), which picks the
 * account's session or the shared client, and the reads built here add the user filter. Some
 * methods only return a prepared query, which the caller can pass to allRows; the others are
 * coroutines that run it and hand back a result or the first error. Those coroutines use this
 * object's members after suspending, so it must outlive them.
 */
#include "features/inbox/InboxQueries.h"

#include "features/inbox/InboxParticipants.h"
#include "models/DateText.h"
#include "models/JsonRowReader.h"
#include "models/UuidText.h"
#include "platform/backend/BackendClient.h"

// The client is only borrowed and must outlive this object. The account stays default-constructed,
// and table() falls back to the client when that is not valid.
InboxQueries::InboxQueries(BackendClient *client, QUuid userId)
    : m_client(client)
    , m_lowerUserId(UuidText::lower(userId))
{
}

// m_client stays null here, so the account passed in has to be valid for table() to work.
InboxQueries::InboxQueries(BackendAccount account, QUuid userId)
    : m_account(std::move(account))
    , m_lowerUserId(UuidText::lower(userId))
{
}

BackendQuery InboxQueries::table(const QString &name) const
{
    return m_account.isValid() ? m_account.from(name) : m_client->from(name);
}

template<typename T>
QCoro::Task<BackendResult<QList<T>>> InboxQueries::allRows(BackendQuery query)
{
    const BackendResult<QJsonArray> rows = co_await query.selectAll();
    if (!rows)
        co_return rows.error();
    // A decoding failure is converted to a BackendError, so callers have a single error type to
    // handle for both transport and content.
    const Decoded<QList<T>> decoded = decodeRowArray<T>(rows.value(), &T::fromJson);
    if (!decoded)
        co_return BackendError::decoding(decoded.error().description());
    co_return decoded.value();
}

// The template's body lives in this source file, so other files can link only against the row
// types instantiated here. A new row type needs its own line, or the build fails at linking.
template QCoro::Task<BackendResult<QList<StoredMessage>>> InboxQueries::allRows<StoredMessage>(BackendQuery);
template QCoro::Task<BackendResult<QList<MessageDraft>>> InboxQueries::allRows<MessageDraft>(BackendQuery);
template QCoro::Task<BackendResult<QList<FetchedScheduledMessage>>> InboxQueries::allRows<FetchedScheduledMessage>(BackendQuery);
template QCoro::Task<BackendResult<QList<ChatParticipant>>> InboxQueries::allRows<ChatParticipant>(BackendQuery);
template QCoro::Task<BackendResult<QList<FetchedChatThread>>> InboxQueries::allRows<FetchedChatThread>(BackendQuery);
template QCoro::Task<BackendResult<QList<NewMessage>>> InboxQueries::allRows<NewMessage>(BackendQuery);

BackendQuery InboxQueries::storedMessagesOf(const QString &chatId) const
{
    BackendQuery query = table(QStringLiteral("messages"));
    // Rows without a sequence number go last. The id settles ties, so the order is fixed and pages
    // fetched one after another neither repeat nor skip a row because of equal numbers.
    query.select(QStringLiteral("*"))
        .eq(QStringLiteral("chat_id"), chatId)
        .eq(QStringLiteral("user_id"), m_lowerUserId)
        .order(QStringLiteral("sequence_number"), true, TableRequest::Nulls::Last)
        .order(QStringLiteral("id"));
    return query;
}

BackendQuery InboxQueries::draftOf(const QString &chatId) const
{
    BackendQuery query = table(QStringLiteral("message_drafts"));
    query.select(QStringLiteral("*")).eq(QStringLiteral("chat_id"), chatId).eq(QStringLiteral("user_id"), m_lowerUserId).limit(1);
    return query;
}

BackendQuery InboxQueries::unsentMessagesOf(const QString &chatId) const
{
    BackendQuery query = table(QStringLiteral("scheduled_messages"));
    query.select(QStringLiteral("*"))
        .eq(QStringLiteral("chat_id"), chatId)
        .eq(QStringLiteral("user_id"), m_lowerUserId)
        .eq(QStringLiteral("is_sent"), false)
        .order(QStringLiteral("created_at"))
        .order(QStringLiteral("id"));
    return query;
}

// The ids are taken by value because the coroutine still reads them after it has suspended. They
// should be distinct: an id that falls into two chunks would bring its participants twice. A
// conversation without participants has no key in the result.
QCoro::Task<BackendResult<QHash<QString, QList<ChatParticipant>>>> InboxQueries::participantsOf(QStringList chatIds) const
{
    QList<ChatParticipant> participants;
    for (const QStringList &chunk : chunks(chatIds)) {
        BackendQuery query = table(QStringLiteral("chat_participants"));
        query.select(QStringLiteral("*")).eq(QStringLiteral("user_id"), m_lowerUserId).in(QStringLiteral("chat_id"), chunk).order(QStringLiteral("id"));
        const BackendResult<QList<ChatParticipant>> rows = co_await allRows<ChatParticipant>(query);
        // One failed chunk ends the whole read, and what earlier chunks delivered is discarded.
        if (!rows)
            co_return rows.error();
        participants.append(rows.value());
    }
    co_return InboxParticipants::groupParticipantsByChat(participants);
}

QCoro::Task<BackendResult<QSet<QString>>> InboxQueries::chatsWithDrafts(QStringList chatIds) const
{
    // Not a coroutine itself: it passes on the task of chatIdsIn, which owns its copies of the
    // arguments.
    return chatIdsIn(QStringLiteral("message_drafts"), std::move(chatIds), false);
}

QCoro::Task<BackendResult<QSet<QString>>> InboxQueries::chatsWithUnsentMessages(QStringList chatIds) const
{
    return chatIdsIn(QStringLiteral("scheduled_messages"), std::move(chatIds), true);
}

QCoro::Task<BackendResult<QSet<QString>>> InboxQueries::chatIdsIn(QString tableName, QStringList chatIds, bool unsentOnly) const
{
    QSet<QString> found;
    for (const QStringList &chunk : chunks(chatIds)) {
        BackendQuery query = table(tableName);
        query.select(QStringLiteral("id, chat_id")).eq(QStringLiteral("user_id"), m_lowerUserId).in(QStringLiteral("chat_id"), chunk);
        // Only scheduled messages carry is_sent, so the draft lookup must leave this filter out.
        if (unsentOnly)
            query.eq(QStringLiteral("is_sent"), false);
        query.order(QStringLiteral("id"));
        const BackendResult<QJsonArray> rows = co_await query.selectAll();
        if (!rows)
            co_return rows.error();
        for (const QJsonValue &row : rows.value()) {
            const QJsonValue chatId = row.toObject().value(QStringLiteral("chat_id"));
            // A row whose chat_id is not text is passed over without an error, and several rows of
            // one conversation collapse into a single entry of the set.
            if (chatId.isString())
                found.insert(chatId.toString());
        }
    }
    co_return found;
}

QCoro::Task<BackendResult<std::optional<QString>>> InboxQueries::newestMessageTime(QString chatId) const
{
    BackendQuery query = table(QStringLiteral("messages"));
    query.select(QStringLiteral("chat_id, created_at"))
        .eq(QStringLiteral("chat_id"), chatId)
        .eq(QStringLiteral("user_id"), m_lowerUserId)
        .order(QStringLiteral("created_at"), false)
        .limit(1);
    // At most one row can come back, so a single request does and no paging is needed.
    const BackendResult<QueryResponse> answer = co_await query.execute();
    if (!answer)
        co_return answer.error();
    const QJsonArray rows = answer->rows();
    // No message is a successful answer with an empty optional, whereas a row whose created_at is
    // not text is reported as a decoding error below.
    if (rows.isEmpty())
        co_return std::optional<QString>();
    const QJsonValue createdAt = rows.first().toObject().value(QStringLiteral("created_at"));
    if (!createdAt.isString())
        co_return BackendError::decoding(QStringLiteral("created_at of the newest message is not text"));
    co_return std::optional<QString>(createdAt.toString());
}

QList<QStringList> InboxQueries::chunks(const QStringList &ids)
{
    QList<QStringList> parts;
    // 250 ids give parts of 100, 100 and 50, as mid() stops at the end of the list. An empty list
    // gives no parts, so the callers' loops send no request and return an empty result.
    for (qsizetype start = 0; start < ids.size(); start += 100)
        parts.append(ids.mid(start, 100));
    return parts;
}

std::optional<QDateTime> InboxQueries::backendTime(const std::optional<QString> &text)
{
    // Absent text and unreadable text both end as no time, so callers cannot tell them apart.
    if (!text)
        return std::nullopt;
    return DateText::parseInternetDateTime(*text, DateText::Fraction::Optional);
}
