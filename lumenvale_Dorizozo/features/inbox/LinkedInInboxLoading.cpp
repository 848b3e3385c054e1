// LinkedInInboxViewModel: the full load of the conversation list, the incremental fetch of new
// conversations, the lines of the open conversation and the poll for new messages.
#include "features/inbox/LinkedInInboxViewModel.h"

#include "features/inbox/ConversationOrder.h"
#include "features/inbox/InboxParticipants.h"
#include "features/inbox/InboxQueries.h"
#include "models/DateText.h"
#include "platform/backend/BackendClient.h"
#include "services/failure/FailureWords.h"
#include "services/matching/AsyncSemaphore.h"

#include <memory>
#include <vector>

// Named (not anonymous), as coroutine frames hold them.
namespace inbox_loading {

// The founder as the conversation loads recognise them among the participants.
struct InboxOwner
{
    // In the form canonicalInboxProfileLink gives, the same for both conversation loads; used for
    // the first of the two founder filters in partnersAmong.
    std::optional<QString> canonicalLink;
    // Empty when the name is not known; partnersAmong then leaves out its filter by name.
    QString fullName;
};

// Reads one conversation's newest message time into `times` once a permit is free; the first
// failure is kept and stops the reads not yet sent.
QCoro::Task<> readNewestTime(InboxQueries queries, QString chatId, std::shared_ptr<AsyncSemaphore> gate,
                             std::shared_ptr<QHash<QString, QDateTime>> times, std::shared_ptr<std::optional<BackendError>> failure)
{
    // Kept in a named local so that it lives across the query below; a discarded permit would no
    // longer bound the number of queries running at once.
    const AsyncSemaphore::Permit permit = co_await gate->acquire();
    // Tested after the wait, because another read may have failed while this one was queued.
    if (failure->has_value())
        co_return;
    const BackendResult<std::optional<QString>> newest = co_await queries.newestMessageTime(chatId);
    if (!newest) {
        *failure = newest.error();
        co_return;
    }
    // A conversation without messages, or with a time that cannot be parsed, gets no entry, and
    // its thread then keeps the time it had.
    if (const std::optional<QDateTime> time = InboxQueries::backendTime(newest.value()))
        times->insert(chatId, *time);
}

} // namespace inbox_loading

using inbox_loading::InboxOwner;

namespace {

// A participant without a name counts as `missingName`, while an empty name is dropped. With
// "Unknown Name" as `missingName`, the names "Ann", none and "" give "Ann, Unknown Name".
QString joinedPartnerNames(const QList<ChatParticipant> &participants, const QString &missingName)
{
    QStringList names;
    for (const ChatParticipant &participant : participants)
        names.append(participant.profileName.value_or(missingName));
    const QStringList present = InboxParticipants::nonEmptyNames(names);
    // Reached with nothing left only when the names were all empty or there were no participants.
    return present.isEmpty() ? QStringLiteral("Partner(s) Name Missing") : present.join(QStringLiteral(", "));
}

// StrictMode refuses a malformed address instead of repairing it, so a bad picture link gives no
// picture.
std::optional<QUrl> pictureOf(const ChatParticipant &participant)
{
    if (!participant.imageUrl)
        return std::nullopt;
    const QUrl url(*participant.imageUrl, QUrl::StrictMode);
    return url.isValid() && !url.isEmpty() ? std::optional<QUrl>(url) : std::nullopt;
}

// Everyone but the founder, one per name; none when only the founder is left.
QList<ChatParticipant> partnersAmong(const QList<ChatParticipant> &participants, const InboxOwner &owner,
                                     InboxParticipants::Representative rule)
{
    // The order matters: the founder is removed by link first, so that a row with the founder's
    // link cannot be picked to stand for a name. The pass by name at the end catches founder rows
    // whose link did not match.
    const QList<ChatParticipant> withoutOwnerLink = InboxParticipants::removeOwnerByLink(participants, owner.canonicalLink);
    const QList<ChatParticipant> representatives = InboxParticipants::representatives(withoutOwnerLink, rule);
    if (owner.fullName.isEmpty())
        return representatives;
    return InboxParticipants::removeOwnerByName(representatives, owner.fullName);
}

// Fills in what the chat_threads row itself holds. Partner names, picture and pending status come
// from other queries and are set by the two loads.
ChatThreadInfo threadFromRow(const FetchedChatThread &row)
{
    ChatThreadInfo thread;
    thread.id = row.id;
    thread.reminderDueDate = InboxQueries::backendTime(row.reminderDueDate);
    thread.reminderRepeat = row.reminderRepeat.value_or(false);
    // Without a stored interval the thread keeps its own default.
    if (row.reminderIntervalDays)
        thread.reminderIntervalDays = static_cast<int>(*row.reminderIntervalDays);
    thread.reminderTaskText = row.reminderTaskText;
    thread.lastMessageSentAt = InboxQueries::backendTime(row.lastMessageSentAt);
    return thread;
}

// The unsent check comes first, so a conversation with both a draft and an unsent message shows as
// Scheduled. One with neither keeps its status.
void markPending(QList<ChatThreadInfo> &threads, const QSet<QString> &drafts, const QSet<QString> &unsent)
{
    for (ChatThreadInfo &thread : threads) {
        if (unsent.contains(thread.id))
            thread.status = MessageStatus::Scheduled;
        else if (drafts.contains(thread.id))
            thread.status = MessageStatus::Draft;
    }
}

// Rows whose creation time is absent or cannot be parsed are passed over. Times of 09:00, none and
// 10:30 give 10:30; without a usable time the result is empty.
std::optional<QDateTime> newestCreation(const QList<FetchedChatThread> &rows)
{
    std::optional<QDateTime> newest;
    for (const FetchedChatThread &row : rows) {
        const std::optional<QDateTime> created = InboxQueries::backendTime(row.createdAt);
        if (created && (!newest || *created > *newest))
            newest = created;
    }
    return newest;
}

QStringList idsOf(const QList<FetchedChatThread> &rows)
{
    QStringList ids;
    for (const FetchedChatThread &row : rows)
        ids.append(row.id);
    return ids;
}

QSet<QString> listedIdsOf(const QList<ChatThreadInfo> &threads)
{
    QSet<QString> ids;
    for (const ChatThreadInfo &thread : threads)
        ids.insert(thread.id);
    return ids;
}

} // namespace

// The full load: founder's link, conversations, participants, pending marks and newest message
// times, one after the other, then a single publish. Failing to read the conversations or their
// participants ends the load; failing to read marks or times only costs those details.
QCoro::Task<> LinkedInInboxViewModel::fetchChatThreads()
{
    m_logger.info(QStringLiteral("fetchChatThreads() called."));
    const std::optional<QUuid> userId = m_account->userId();
    if (!userId) {
        m_logger.error(QStringLiteral("User ID not available (not authenticated?). Cannot fetch threads."));
        setLastError(LinkedInInboxViewModel::signedOutText());
        setIsLoading(false);
        setStatusMessage(LinkedInInboxViewModel::signedOutText());
        setIsReadyForDisplay(false);
        co_return;
    }
    // Each load takes a new number and compares it after each await. If load 4 is waiting when
    // load 5 starts, load 4 finds 5 in the member and leaves without touching the screen; load 5
    // settles the state for both.
    const quint64 generation = ++m_threadsGeneration;
    setLastError(std::nullopt);
    // While an agent type is set, the load runs without raising the busy state or changing the
    // status text.
    if (!m_currentAgentType) {
        setIsLoading(true);
        setStatusMessage(QStringLiteral("Loading conversations..."));
    }
    QPointer<LinkedInInboxViewModel> self(this);

    const std::optional<QString> ownerLink = co_await m_account->ownerLinkedInURL(*userId);
    if (!self || m_threadsGeneration != generation)
        co_return;
    const InboxOwner owner{InboxParticipants::canonicalInboxProfileLink(ownerLink), m_account->ownerFullName()};
    m_logger.info(QStringLiteral("Owner LinkedIn URL fetched: %1").arg(ownerLink.value_or(QStringLiteral("Not Found"))));
    m_logger.info(QStringLiteral("Owner Full Name fetched: %1").arg(owner.fullName.isEmpty() ? QStringLiteral("Not Found") : owner.fullName));

    const InboxQueries queries(client(), *userId);
    BackendQuery threadsQuery = queries.table(QStringLiteral("chat_threads"));
    // Ordered by id just to read the rows in a fixed order; the order on screen is made in
    // publishChatThreads.
    threadsQuery.select(FetchedChatThread::columns)
        .eq(QStringLiteral("user_id"), queries.userFilter())
        .eq(QStringLiteral("archived"), false)
        .order(QStringLiteral("id"));
    const BackendResult<QList<FetchedChatThread>> rows = co_await InboxQueries::allRows<FetchedChatThread>(threadsQuery);
    if (!self || m_threadsGeneration != generation)
        co_return;
    if (!rows) {
        failThreadsLoad(rows.error());
        co_return;
    }
    const QStringList chatIds = idsOf(rows.value());
    m_logger.info(QStringLiteral("Fetched %1 chat thread IDs (with reminder info) from Supabase.").arg(chatIds.size()));
    // An empty inbox is a valid result, not a failure: list, selection and lines are emptied and
    // the view is marked ready.
    if (chatIds.isEmpty()) {
        setChatThreads({});
        setSelectedChatID(std::nullopt);
        setMessages({});
        setIsLoading(false);
        setStatusMessage(QStringLiteral("No conversations found."));
        setIsReadyForDisplay(true);
        co_return;
    }

    const auto participants = co_await queries.participantsOf(chatIds);
    if (!self || m_threadsGeneration != generation)
        co_return;
    if (!participants) {
        failThreadsLoad(participants.error());
        co_return;
    }
    QList<ChatThreadInfo> threads;
    for (const FetchedChatThread &row : rows.value()) {
        const auto group = participants->constFind(row.id);
        // A conversation without participants is left out here, whereas fetchNewlyAddedChatThreads
        // lists it as "New Partner".
        if (group == participants->constEnd()) {
            m_logger.error(QStringLiteral("No participants found for chat_id: %1").arg(row.id));
            continue;
        }
        if (owner.fullName.isEmpty())
            m_logger.error(QStringLiteral("  Owner name is empty, skipping Phase 2 name-based owner filter."));
        const QList<ChatParticipant> partners = partnersAmong(*group, owner, InboxParticipants::Representative::PreferPublicLink);
        // Must be ruled out before partners.first() is used below.
        if (partners.isEmpty()) {
            m_logger.error(QStringLiteral("Skipping Chat ID: %1. No non-owner participants found after filtering.").arg(row.id));
            continue;
        }
        ChatThreadInfo thread = threadFromRow(row);
        thread.partnerName = joinedPartnerNames(partners, QStringLiteral("Unknown Name"));
        // The name joins all partners, but the picture and the profile link are those of the first
        // one.
        thread.partnerImageUrl = pictureOf(partners.first());
        thread.partnerProfileLink = partners.first().profileLink;
        threads.append(thread);
    }

    const auto drafts = co_await queries.chatsWithDrafts(chatIds);
    if (!self || m_threadsGeneration != generation)
        co_return;
    // If the drafts query failed, its error is copied here and the second query is not sent. That
    // way unsent.error() holds the right error in the log line below, whichever of the two failed.
    BackendResult<QSet<QString>> unsent = drafts ? BackendResult<QSet<QString>>(QSet<QString>()) : drafts.error();
    if (drafts) {
        unsent = co_await queries.chatsWithUnsentMessages(chatIds);
        if (!self || m_threadsGeneration != generation)
            co_return;
    }
    // Marks are set only when both answers are there. With one of them absent, a scheduled
    // conversation could show as a mere draft, so the threads are shown unmarked instead.
    if (drafts && unsent) {
        m_logger.info(QStringLiteral("Found %1 chat threads with drafts.").arg(drafts->size()));
        m_logger.info(QStringLiteral("Found %1 chat threads with scheduled messages.").arg(unsent->size()));
        markPending(threads, drafts.value(), unsent.value());
    } else {
        m_logger.error(QStringLiteral("Failed to fetch or process draft/scheduled statuses: %1").arg(unsent.error().description()));
    }

    // The pointer to the local list is valid throughout, because this frame stays alive until the
    // awaited coroutine has finished.
    co_await readNewestMessageTimes(queries, &threads);
    if (!self || m_threadsGeneration != generation)
        co_return;
    // All rows are handed over, including those of conversations skipped above, so that their
    // creation times count towards the bound of the incremental fetch.
    publishChatThreads(std::move(threads), rows.value());
}

// Reads the newest message time of each thread side by side, with the semaphore limiting how many
// queries run at once, and writes the results into the caller's list, which must outlive this
// coroutine.
QCoro::Task<> LinkedInInboxViewModel::readNewestMessageTimes(InboxQueries queries, QList<ChatThreadInfo> *threads)
{
    if (threads->isEmpty())
        co_return;
    m_logger.info(QStringLiteral("Fetching last message timestamps for %1 threads.").arg(threads->size()));
    // Gate, results and failure are shared pointers because each read holds them in its own frame,
    // independent of how long this one lives.
    auto gate = std::make_shared<AsyncSemaphore>(messageTimeQueriesInFlight);
    auto times = std::make_shared<QHash<QString, QDateTime>>();
    auto failure = std::make_shared<std::optional<BackendError>>();
    std::vector<QCoro::Task<>> reads;
    reads.reserve(static_cast<size_t>(threads->size()));
    // A QCoro task runs as soon as it is created, so this loop starts all the reads, and those
    // without a permit wait at the gate. The loop further down only waits for them to end.
    for (const ChatThreadInfo &thread : std::as_const(*threads))
        reads.push_back(inbox_loading::readNewestTime(queries, thread.id, gate, times, failure));
    QPointer<LinkedInInboxViewModel> self(this);
    // All reads are awaited, even after a failure, since `times` is complete only when the last
    // one has ended. Reads still waiting at the gate then return without a query.
    for (QCoro::Task<> &read : reads)
        co_await read;
    if (!self)
        co_return;
    // One failed read does not discard the others: the times that did arrive are still used below.
    if (failure->has_value())
        m_logger.error(QStringLiteral("Failed to fetch one or more last message timestamps: %1").arg((*failure)->description()));
    else
        m_logger.info(QStringLiteral("Finished fetching all last message timestamps."));
    // Threads without an entry are left unchanged, so an absent time is not mistaken for a new
    // one.
    for (ChatThreadInfo &thread : *threads) {
        const auto time = times->constFind(thread.id);
        if (time != times->constEnd())
            thread.lastMessageTimestamp = *time;
    }
}

// Called only by a load that is still the current one, as it overwrites the error, the status and
// the ready flag.
void LinkedInInboxViewModel::failThreadsLoad(const BackendError &error)
{
    m_logger.error(QStringLiteral("Failed to fetch chat threads: ") + error.description());
    const FailureSentence sentence =
        FailureWords::say({.failed = QStringLiteral("Your conversations could not be loaded"), .retry = QStringLiteral("press Retry")}, Failure::fromBackend(error));
    // Stored before the signal, so that a listener reading it in response gets the new sentence.
    m_threadsLoadFailure = sentence;
    Q_EMIT threadsLoadFailureChanged();
    setLastError(sentence.text());
    if (!m_currentAgentType) {
        setIsLoading(false);
        setStatusMessage(sentence);
    }
    setIsReadyForDisplay(false);
}

// The only place where a full load's result reaches the screen. There is no await in it, so list,
// selection and bound change together.
void LinkedInInboxViewModel::publishChatThreads(QList<ChatThreadInfo> threads, const QList<FetchedChatThread> &rows)
{
    // exchange clears the stored failure and tells whether there was one, so the signal goes out
    // only on a real change.
    if (std::exchange(m_threadsLoadFailure, std::nullopt))
        Q_EMIT threadsLoadFailureChanged();
    // Sorted before it is set, because the selection below falls back to the first conversation of
    // the sorted list.
    ConversationOrder::sort(threads, ConversationOrder::today());
    setChatThreads(threads);
    // The selection is left alone while a staple view is active. Otherwise it is kept if still
    // listed, else moved to the first conversation, or to none when the list is empty.
    if (!m_isStapleViewActive) {
        const bool stillListed = m_selectedChatID && listedIdsOf(m_chatThreads).contains(*m_selectedChatID);
        if (!stillListed)
            setSelectedChatID(m_chatThreads.isEmpty() ? std::nullopt : std::optional<QString>(m_chatThreads.first().id));
    }
    // This bound is where fetchNewlyAddedChatThreads starts asking. It is the newest creation time
    // of the rows just read, so later runs ask only for conversations created from then on.
    if (const std::optional<QDateTime> newest = newestCreation(rows)) {
        m_lastKnownChatThreadTimestamp = newest;
        m_logger.info(QStringLiteral("Initialized lastKnownChatThreadTimestamp after full fetch to: ") + DateText::format(*newest));
    } else if (!m_chatThreads.isEmpty() && m_chatThreads.first().lastMessageTimestamp) {
        m_lastKnownChatThreadTimestamp = m_chatThreads.first().lastMessageTimestamp;
        m_logger.error(QStringLiteral("Could not determine max created_at for threads, falling back to first thread's last message timestamp for lastKnownChatThreadTimestamp: ")
                       + DateText::format(*m_lastKnownChatThreadTimestamp));
    } else {
        // The bound keeps its earlier value, if it had one. Without one the incremental fetch asks
        // for all conversations and relies on the listed ids to cut them down.
        m_logger.error(QStringLiteral("Could not initialize lastKnownChatThreadTimestamp after full fetch, no valid timestamps found."));
    }
    setIsLoading(false);
    setStatusMessage(QString());
    setIsReadyForDisplay(true);
}

// Adds conversations created since the last load, without touching the busy state or the status
// text; failures are only logged. Each early exit leaves the bound where it was, so the next run
// asks for the same rows again.
QCoro::Task<> LinkedInInboxViewModel::fetchNewlyAddedChatThreads()
{
    const QString since = m_lastKnownChatThreadTimestamp ? DateText::format(*m_lastKnownChatThreadTimestamp) : QStringLiteral("nil");
    m_logger.info(QStringLiteral("fetchNewlyAddedChatThreads() called. lastKnownTimestamp: %1.").arg(since));
    const std::optional<QUuid> userId = m_account->userId();
    if (!userId) {
        m_logger.error(QStringLiteral("[Incremental] User ID not available. Cannot fetch new threads."));
        co_return;
    }
    m_logger.info(QStringLiteral("Fetching newly added chat threads since: %1").arg(since));
    QPointer<LinkedInInboxViewModel> self(this);
    const QString failure = QStringLiteral("Failed to fetch newly added chat threads: %1");
    const std::optional<QString> ownerLink = co_await m_account->ownerLinkedInURL(*userId);
    if (!self)
        co_return;
    const InboxOwner owner{InboxParticipants::canonicalInboxProfileLink(ownerLink), m_account->ownerFullName()};

    const InboxQueries queries(client(), *userId);
    BackendQuery threadsQuery = queries.table(QStringLiteral("chat_threads"));
    threadsQuery.select(FetchedChatThread::columns)
        .eq(QStringLiteral("user_id"), queries.userFilter())
        .eq(QStringLiteral("archived"), false);
    // Asked from the bound on (the bound's own second is read again) and cut by the listed ids.
    if (m_lastKnownChatThreadTimestamp)
        threadsQuery.gte(QStringLiteral("created_at"), DateText::format(*m_lastKnownChatThreadTimestamp));
    // Conversations created at the same moment are told apart by id, which gives the rows one
    // fixed order.
    threadsQuery.order(QStringLiteral("created_at")).order(QStringLiteral("id"));
    const BackendResult<QList<FetchedChatThread>> fetched = co_await InboxQueries::allRows<FetchedChatThread>(threadsQuery);
    if (!self)
        co_return;
    if (!fetched) {
        m_logger.error(failure.arg(fetched.error().description()));
        co_return;
    }
    QList<FetchedChatThread> rows;
    // Needed because the query includes the bound itself: the conversation that set the bound
    // comes back each time and is dropped here.
    const QSet<QString> listed = listedIdsOf(m_chatThreads);
    for (const FetchedChatThread &row : fetched.value()) {
        if (!listed.contains(row.id))
            rows.append(row);
    }
    if (rows.isEmpty()) {
        m_logger.info(QStringLiteral("No new chat threads found."));
        co_return;
    }
    m_logger.info(QStringLiteral("Found %1 new chat threads.").arg(rows.size()));
    const QStringList chatIds = idsOf(rows);
    const auto participants = co_await queries.participantsOf(chatIds);
    if (!self)
        co_return;
    if (!participants) {
        m_logger.error(failure.arg(participants.error().description()));
        co_return;
    }
    QList<ChatThreadInfo> batch;
    // The rows that made it into `batch`. Only these move the bound at the end; a conversation
    // skipped for having no partner does not.
    QList<FetchedChatThread> counted;
    for (const FetchedChatThread &row : std::as_const(rows)) {
        ChatThreadInfo thread = threadFromRow(row);
        const auto group = participants->constFind(row.id);
        // Still listed, under a placeholder name, rather than held back until participants can be
        // read.
        if (group == participants->constEnd()) {
            thread.partnerName = QStringLiteral("New Partner");
        } else {
            const QList<ChatParticipant> partners = partnersAmong(*group, owner, InboxParticipants::Representative::FirstLinkInTextOrder);
            if (partners.isEmpty()) {
                m_logger.error(QStringLiteral("Skipping new Chat ID: %1. No non-owner participants found.").arg(row.id));
                continue;
            }
            thread.partnerName = joinedPartnerNames(partners, QStringLiteral("Unknown"));
            thread.partnerImageUrl = pictureOf(partners.first());
        }
        // The row has a date but the thread does not, so parsing failed. The conversation is added
        // all the same.
        if (row.lastMessageSentAt && !thread.lastMessageSentAt)
            m_logger.error(QStringLiteral("Could not parse last_message_sent_at string: %1 for new chat %2").arg(*row.lastMessageSentAt, row.id));
        batch.append(thread);
        counted.append(row);
    }
    // Stricter than the full load: if either pending query fails nothing is added. The bound has
    // not moved, so the same conversations are tried again on the next run.
    const auto drafts = co_await queries.chatsWithDrafts(chatIds);
    if (!self)
        co_return;
    if (!drafts) {
        m_logger.error(failure.arg(drafts.error().description()));
        co_return;
    }
    const auto unsent = co_await queries.chatsWithUnsentMessages(chatIds);
    if (!self)
        co_return;
    if (!unsent) {
        m_logger.error(failure.arg(unsent.error().description()));
        co_return;
    }
    markPending(batch, drafts.value(), unsent.value());

    // Compared with the list a second time, as a full load may have published the same
    // conversations during the awaits above. No await follows, so nothing can slip in between this
    // check and setChatThreads.
    const QList<ChatThreadInfo> fresh = InboxParticipants::threadsNotYetListed(batch, listedIdsOf(m_chatThreads));
    if (fresh.isEmpty()) {
        m_logger.info(QStringLiteral("[Incremental] No truly new chat threads to append after filtering duplicates."));
    } else {
        m_logger.info(QStringLiteral("[Incremental] Appending %1 truly new chat thread(s).").arg(fresh.size()));
        QList<ChatThreadInfo> threads = m_chatThreads + fresh;
        ConversationOrder::sort(threads, ConversationOrder::today());
        setChatThreads(threads);
    }
    // The bound only moves forward. With a bound of 10:00, a newest time of 10:05 makes it 10:05,
    // and one of 09:50 leaves it. It moves even if `fresh` was empty, since those rows are listed
    // already.
    const std::optional<QDateTime> newest = newestCreation(counted);
    if (newest && (!m_lastKnownChatThreadTimestamp || *m_lastKnownChatThreadTimestamp < *newest)) {
        m_lastKnownChatThreadTimestamp = newest;
        m_logger.info(QStringLiteral("Updated lastKnownChatThreadTimestamp to: ") + DateText::format(*newest));
    }
}

// Builds the open conversation in a fixed order: stored messages, the draft, unsent scheduled
// messages, then a due task. Nothing is shown until all parts are in, and setMessages replaces the
// lines in one go.
QCoro::Task<> LinkedInInboxViewModel::fetchMessages(QString chatId)
{
    m_logger.info(QStringLiteral("fetchMessages(for: %1) called.").arg(chatId));
    const std::optional<QUuid> userId = m_account->userId();
    if (!userId) {
        m_logger.error(QStringLiteral("User ID not available for fetching messages."));
        co_return;
    }
    // m_messages holds the lines of the selected conversation alone, so loading another would show
    // the wrong lines.
    if (m_selectedChatID != chatId) {
        m_logger.info(QStringLiteral("Chat %1 is not the selected one; its lines load when it is selected.").arg(chatId));
        co_return;
    }
    // Shared by all conversations: choosing B while A is loading raises the number, and A's answer
    // is dropped at its next check.
    const quint64 generation = ++m_messagesGeneration;
    const QString partnerName = partnerNameOf(chatId);
    if (!m_currentAgentType) {
        setIsLoading(true);
        setMessagesLoadStatus(QStringLiteral("Loading messages..."));
        // Records that the busy state was raised by a message load, which is what
        // endMessagesLoading looks at. An overtaken load returns without lowering it; the newer
        // one does that.
        m_messagesLoadHoldsBusy = true;
    }
    setLastError(std::nullopt);
    QPointer<LinkedInInboxViewModel> self(this);
    const InboxQueries queries(client(), *userId);

    const BackendResult<QList<StoredMessage>> stored = co_await InboxQueries::allRows<StoredMessage>(queries.storedMessagesOf(chatId));
    if (!self || m_messagesGeneration != generation)
        co_return;
    // Only this query can fail the load. Without drafts or scheduled messages the conversation is
    // still worth showing, so those failures are logged and the load goes on.
    if (!stored) {
        m_logger.error(QStringLiteral("Failed to fetch messages for chat %1: %2").arg(chatId, stored.error().description()));
        setLastError(FailureWords::say({.failed = QStringLiteral("Failed to fetch the messages of this conversation"),
                                        .retry = QStringLiteral("choose it again")},
                                       Failure::fromBackend(stored.error())));
        endMessagesLoading(QStringLiteral("The messages of this conversation could not be loaded. Choose it again to retry."));
        setMessages({});
        co_return;
    }
    m_logger.info(QStringLiteral("Successfully decoded %1 messages for chat %2").arg(stored->size()).arg(chatId));
    QList<LinkedInMessage> lines;
    for (const StoredMessage &row : stored.value()) {
        // An unreadable time is only logged; the message stays in the list.
        if (row.createdAt && !InboxQueries::backendTime(row.createdAt))
            m_logger.error(QStringLiteral("Failed to parse timestamp string: %1").arg(*row.createdAt));
        // Both are needed to make a line, so the row is left out and the rest of the conversation
        // still shows.
        if (!row.id || !row.text) {
            m_logger.error(QStringLiteral("Skipping message due to missing ID or text: %1").arg(row.id ? QString::number(*row.id) : QStringLiteral("nil")));
            continue;
        }
        // Converted one row at a time, so that each row can be checked and skipped by itself.
        lines.append(InboxParticipants::convertStoredMessages({row}, partnerName));
    }

    m_logger.info(QStringLiteral("[Draft Fetch] Fetching draft message for chat %1").arg(chatId));
    const BackendResult<QList<MessageDraft>> drafts = co_await InboxQueries::allRows<MessageDraft>(queries.draftOf(chatId));
    if (!self || m_messagesGeneration != generation)
        co_return;
    if (!drafts) {
        m_logger.error(QStringLiteral("[Draft Fetch] Failed to fetch or process draft message for chat %1: %2").arg(chatId, drafts.error().description()));
    } else if (drafts->isEmpty()) {
        m_logger.info(QStringLiteral("[Draft Fetch] No draft message found for chat %1.").arg(chatId));
    } else {
        // One draft line per conversation: only the first row is taken, in keeping with
        // updateDraft, which saves one draft per conversation and user.
        lines.append(InboxParticipants::draftLine(drafts->first()));
        m_logger.info(QStringLiteral("[Draft Fetch] Appended draft. Total messages now: %1").arg(lines.size()));
    }

    m_logger.info(QStringLiteral("[Scheduled Fetch] Fetching scheduled messages for chat %1").arg(chatId));
    const BackendResult<QList<FetchedScheduledMessage>> scheduled = co_await InboxQueries::allRows<FetchedScheduledMessage>(queries.unsentMessagesOf(chatId));
    if (!self || m_messagesGeneration != generation)
        co_return;
    if (!scheduled) {
        m_logger.error(QStringLiteral("[Scheduled Fetch] Failed to fetch or process scheduled messages for chat %1: %2").arg(chatId, scheduled.error().description()));
    } else if (scheduled->isEmpty()) {
        m_logger.info(QStringLiteral("[Scheduled Fetch] No scheduled messages found for chat %1.").arg(chatId));
    } else {
        for (const FetchedScheduledMessage &row : scheduled.value())
            lines.append(InboxParticipants::scheduledLine(row));
        m_logger.info(QStringLiteral("[Scheduled Fetch] Appended scheduled message. Total messages now: %1").arg(lines.size()));
    }

    // Read from the list as it is now, after the awaits, so a task cleared in the meantime is not
    // shown again.
    for (const ChatThreadInfo &thread : std::as_const(m_chatThreads)) {
        if (thread.id != chatId)
            continue;
        const bool hasTask = thread.reminderTaskText && !thread.reminderTaskText->isEmpty();
        // Both conditions are needed: a task with text that is not due yet stays hidden, and a due
        // date without text gives no line.
        if (hasTask && ConversationOrder::isDue(thread, ConversationOrder::today())) {
            m_logger.info(QStringLiteral("[Task Injection] Injecting reminder task for chat %1.").arg(chatId));
            LinkedInMessage task;
            // The task is not a row of its own in the backend, so its line gets a random id that
            // lasts until the next load.
            task.id = QUuid::createUuid();
            task.sender = QStringLiteral("You");
            task.content = *thread.reminderTaskText;
            task.timestamp = QStringLiteral("Task Due");
            task.chatId = chatId;
            task.isReminderTask = true;
            QPointer<LinkedInInboxViewModel> owner(this);
            // The line may be copied and kept beyond this load, so the action holds its own copies
            // of the texts and a QPointer, and does nothing once the view model is gone.
            task.onDoTask = [owner, chatId, text = *thread.reminderTaskText] {
                if (owner)
                    owner->prepareTaskForEditing(chatId, text);
            };
            lines.append(task);
        }
        break;
    }
    setMessages(lines);
    endMessagesLoading(QString());
}

// Ends the busy state of a message load, and only that: without the flag it returns at once, so it
// cannot end the busy state of another action.
void LinkedInInboxViewModel::endMessagesLoading(const QString &status)
{
    if (!m_messagesLoadHoldsBusy)
        return;
    m_messagesLoadHoldsBusy = false;
    // An agent that started during the load now owns the busy state and the status text, so both
    // are left alone. The flag has been lowered above all the same.
    if (m_currentAgentType)
        return;
    setIsLoading(false);
    // A load that failed says so; one that worked has no words of its own.
    if (status.isEmpty())
        setMessagesLoadStatus(status);
    else
        setStatusMessage(status);
    // Comes last, once loading is off and the load's own text is set.
    showKeptOutcomeWhenSettled();
}

// One tick of the poll: asks for messages from the last bound on, drops those already handled,
// then either loads new conversations or updates the times of listed ones, and finally moves the
// bound.
QCoro::Task<> LinkedInInboxViewModel::checkForNewMessages()
{
    const std::optional<QUuid> userId = m_account->userId();
    // Without a starting time there is no bound to ask from, so the tick is skipped rather than
    // reading all messages.
    if (!userId || !m_lastMessageCheckTimestamp) {
        m_logger.info(QStringLiteral("[Polling] User not logged in or last check time not set. Skipping poll."));
        co_return;
    }
    if (m_pollRunning) {
        m_logger.info(QStringLiteral("[Polling] The previous poll is still running. Skipping this tick."));
        co_return;
    }
    // Has to be lowered on each exit where the view model still exists; a path that forgets it
    // would make all later ticks skip.
    m_pollRunning = true;
    const QDateTime bound = *m_lastMessageCheckTimestamp;
    m_logger.info(QStringLiteral("[Polling] Checking for new messages since: ") + DateText::format(bound));
    QPointer<LinkedInInboxViewModel> self(this);
    const InboxQueries queries(client(), *userId);
    BackendQuery query = queries.table(QStringLiteral("messages"));
    // The bound is included in the question, because several messages can share one creation time
    // and a later one may be stored after the poll. Rows seen before come back as well and are
    // dropped through m_polledMessages.
    query.select(QStringLiteral("id, chat_id, created_at"))
        .eq(QStringLiteral("user_id"), queries.userFilter())
        .gte(QStringLiteral("created_at"), DateText::format(bound))
        .order(QStringLiteral("created_at"), true, TableRequest::Nulls::Last)
        .order(QStringLiteral("id"));
    const BackendResult<QList<NewMessage>> fetched = co_await InboxQueries::allRows<NewMessage>(query);
    if (!self)
        co_return;
    if (!fetched) {
        m_pollRunning = false;
        m_logger.error(QStringLiteral("[Polling] Failed to fetch new messages: ") + fetched.error().description());
        co_return;
    }
    QList<NewMessage> batch;
    for (const NewMessage &row : fetched.value()) {
        // A row without an id cannot be recognised again, so it counts as new each time it is
        // returned.
        if (!row.id || !m_polledMessages.contains(*row.id))
            batch.append(row);
    }
    if (batch.isEmpty()) {
        m_pollRunning = false;
        m_logger.info(QStringLiteral("[Polling] No new messages found."));
        co_return;
    }
    m_logger.info(QStringLiteral("[Polling] Found %1 new message(s).").arg(batch.size()));
    const QSet<QString> listed = listedIdsOf(m_chatThreads);
    QSet<QString> existing;
    QSet<QString> fresh;
    // Starts at the bound, so rows with older or unreadable times cannot move it back.
    QDateTime latest = bound;
    for (const NewMessage &row : std::as_const(batch)) {
        const std::optional<QDateTime> created = InboxQueries::backendTime(row.createdAt);
        if (created && *created > latest)
            latest = *created;
        (listed.contains(row.chatId) ? existing : fresh).insert(row.chatId);
    }
    if (!fresh.isEmpty()) {
        m_logger.info(QStringLiteral("[Polling] New chat IDs detected: %1. Triggering fetchNewlyAddedChatThreads.").arg(QStringList(fresh.values()).join(QStringLiteral(", "))));
        // Awaited with m_pollRunning still raised, so a tick that falls into this fetch is
        // skipped.
        co_await fetchNewlyAddedChatThreads();
        if (!self)
            co_return;
    } else {
        m_logger.info(QStringLiteral("[Polling] Updating last message timestamp for existing chats: %1").arg(QStringList(existing.values()).join(QStringLiteral(", "))));
        updateTimesFromPoll(batch);
    }
    // Moves forward only: a bound of 10:00 and rows from 10:01 and 10:05 give 10:05.
    if (latest > *m_lastMessageCheckTimestamp)
        m_lastMessageCheckTimestamp = latest;
    // Has to follow the change of the bound, as it clears out remembered ids by the new value.
    rememberPolledMessages(batch);
    m_logger.info(QStringLiteral("[Polling] Updated lastMessageCheckTimestamp to ") + DateText::format(*m_lastMessageCheckTimestamp));
    m_pollRunning = false;
}

// Works on a copy of the list and publishes it once at the end, and only if a time has changed.
void LinkedInInboxViewModel::updateTimesFromPoll(const QList<NewMessage> &rows)
{
    QList<ChatThreadInfo> threads = m_chatThreads;
    bool updated = false;
    for (ChatThreadInfo &thread : threads) {
        const QList<QDateTime> times = InboxParticipants::creationDates(
            InboxParticipants::newMessagesOfChat(rows, thread.id),
            [](const QString &text) { return InboxQueries::backendTime(text); });
        if (times.isEmpty())
            continue;
        // Dereferencing the result is valid because an empty list was skipped above.
        const QDateTime newest = *std::max_element(times.begin(), times.end());
        // A time is never set back. A thread at 10:00 with new rows from 09:58 and 10:03 goes to
        // 10:03; with the 09:58 row alone it stays.
        if (!thread.lastMessageTimestamp || newest > *thread.lastMessageTimestamp) {
            thread.lastMessageTimestamp = newest;
            updated = true;
            m_logger.debug(QStringLiteral("[Polling] Updated chat %1 lastMessageTimestamp to %2").arg(thread.id, DateText::format(newest)));
        }
    }
    // Without a newer time the order cannot have changed through this poll, so the list is neither
    // sorted nor set again.
    if (!updated)
        return;
    m_logger.info(QStringLiteral("[Polling] Re-sorting chat threads after timestamp updates."));
    ConversationOrder::sortAfterPoll(threads, ConversationOrder::today());
    setChatThreads(threads);
}

// Keeps the ids that the next poll could return once more, each with its creation time, and
// forgets the rest so that the collection does not grow with each poll.
void LinkedInInboxViewModel::rememberPolledMessages(const QList<NewMessage> &rows)
{
    for (const NewMessage &row : rows) {
        const QDateTime bound = m_lastMessageCheckTimestamp.value_or(QDateTime());
        // A row whose time cannot be parsed is stored under the current bound: it survives the
        // clearing below and goes once the bound moves on.
        if (row.id)
            m_polledMessages.insert(*row.id, InboxQueries::backendTime(row.createdAt).value_or(bound));
    }
    // Only rows at the bound can come back: the next poll asks from the bound on.
    const QDateTime bound = m_lastMessageCheckTimestamp.value_or(QDateTime());
    // With the bound at 10:05, an id from 10:01 is erased and one from exactly 10:05 is kept.
    // erase returns the next position, so the iterator is advanced by hand only when nothing was
    // removed.
    for (auto it = m_polledMessages.begin(); it != m_polledMessages.end();) {
        if (it.value() < bound)
            it = m_polledMessages.erase(it);
        else
            ++it;
    }
}
