// The conversation list, the open conversation's lines and the new-message poll, on the
// embedded backend with rows the tests write.
#include "InboxTestSupport.h"

#include "models/DateText.h"
#include "platform/SystemLog.h"

#include <QSignalSpy>

using namespace inbox_test;
using namespace std::chrono_literals;

namespace {

// Adds nothing to InboxFixture; the subclass gives these tests a suite name of their own.
class InboxLoading : public InboxFixture
{
};

// The result points into the list and is null when the conversation isn't there. Look it up again
// after a reload instead of keeping it, as the poll test does on each check.
const ChatThreadInfo *listed(const LinkedInInboxViewModel &model, const QString &chatId)
{
    for (const ChatThreadInfo &thread : model.chatThreads()) {
        if (thread.id == chatId)
            return &thread;
    }
    return nullptr;
}

TEST_F(InboxLoading, FullLoadListsEveryPartnerWithoutTheFounderOrArchivedConversations)
{
    const QDateTime start = QDateTime::currentDateTimeUtc().addDays(-30);
    // Comma, colon, quote and bracket could be mistaken for syntax where ids are put into a query.
    // This conversation must still be found and get its draft status.
    const QString quoted = QStringLiteral("odd,chat:\"id)");
    QJsonArray threads;
    QJsonArray participants;
    QJsonArray messages;
    for (int n = 0; n < 1200; ++n) {
        // Ids are padded to four digits, so 1 becomes chat-0001. The odd id takes the place of
        // chat-0007.
        const QString chatId = n == 7 ? quoted : QStringLiteral("chat-%1").arg(n, 4, 10, QLatin1Char('0'));
        // A bulk insert writes null where a row leaves out a column another row names.
        threads.append(QJsonObject{{"id", chatId}, {"created_at", stamp(start.addSecs(n * 60))}, {"archived", false}});
        // The founder appears by link in some spellings, by name in others.
        participants.append(n % 2 ? QJsonObject{{"chat_id", chatId}, {"profile_name", "Founder Alias"}, {"profile_link", "http://www.linkedin.com/in/Ada-Quill?trk=x"}}
                                  : QJsonObject{{"chat_id", chatId}, {"profile_name", " ada QUILL "}, {"profile_link", "https://www.linkedin.com/in/ada-other"}});
        participants.append(QJsonObject{{"chat_id", chatId}, {"profile_name", QStringLiteral("Partner %1").arg(n)},
                                        {"profile_link", QStringLiteral("https://www.linkedin.com/in/p%1").arg(n)}});
        // Each message comes 30 seconds after its conversation and 30 before the next one, so
        // newest activity runs from 1199 down to 0. The whole span is about 20 hours and lies in
        // the past.
        messages.append(QJsonObject{{"chat_id", chatId}, {"sequence_number", 1}, {"sender_side", "left"}, {"text", "hello"},
                                    {"created_at", stamp(start.addSecs(n * 60 + 30))}});
    }
    // At 40 days after a start 30 days ago, this conversation is newer than the others. If
    // archived rows were counted, it would lead the list and move the last known timestamp checked
    // at the end.
    threads.append(QJsonObject{{"id", "archived-1"}, {"created_at", stamp(start.addDays(40))}, {"archived", true}});
    participants.append(QJsonObject{{"chat_id", "archived-1"}, {"profile_name", "Gone"}});
    // Its sole participant is the founder, so no partner is left to show and the conversation must
    // not be listed.
    threads.append(QJsonObject{{"id", "owner-only"}, {"created_at", stamp(start)}, {"archived", false}});
    participants.append(QJsonObject{{"chat_id", "owner-only"}, {"profile_name", "Ada Quill"}});
    insert(QStringLiteral("chat_threads"), threads);
    insert(QStringLiteral("chat_participants"), participants);
    insert(QStringLiteral("messages"), messages);
    addDraft(quoted, QStringLiteral("Draft for the odd one"));
    // chat-0001 has both a draft and a waiting message, which shows that Scheduled outranks Draft.
    // The message of chat-0002 is already sent and gives no status.
    addDraft(QStringLiteral("chat-0001"), QStringLiteral("Both"));
    addScheduled(QStringLiteral("chat-0001"), QStringLiteral("Waiting"));
    addScheduled(QStringLiteral("chat-0002"), QStringLiteral("Already out"), true);

    // Set before model() is called, because the checks after it read the loaded list without
    // waiting themselves.
    m_firstLoadCeiling = 300s;
    const auto model = this->model();
    // 1202 conversations were inserted; the archived one and the one with just the founder are
    // left out.
    ASSERT_EQ(model->chatThreads().size(), 1200);
    EXPECT_EQ(model->statusMessage(), QStringLiteral("Your conversations are up to date."));
    EXPECT_EQ(listed(*model, QStringLiteral("archived-1")), nullptr);
    EXPECT_EQ(listed(*model, QStringLiteral("owner-only")), nullptr);
    for (const ChatThreadInfo &thread : model->chatThreads())
        ASSERT_FALSE(thread.partnerName.contains(QStringLiteral("Founder")) || thread.partnerName.contains(QStringLiteral("Quill"))) << thread.id.toStdString();
    // A fatal check, since the next line dereferences the pointer.
    ASSERT_NE(listed(*model, quoted), nullptr);
    EXPECT_EQ(listed(*model, quoted)->status, MessageStatus::Draft);
    EXPECT_EQ(listed(*model, QStringLiteral("chat-0001"))->status, MessageStatus::Scheduled);
    EXPECT_EQ(listed(*model, QStringLiteral("chat-0002"))->status, MessageStatus::None);
    // Newest activity first; every conversation got its newest message's time.
    EXPECT_EQ(model->chatThreads().first().id, QStringLiteral("chat-1199"));
    EXPECT_EQ(model->chatThreads().first().partnerName, QStringLiteral("Partner 1199"));
    EXPECT_EQ(model->chatThreads().first().partnerProfileLink, QStringLiteral("https://www.linkedin.com/in/p1199"));
    for (const ChatThreadInfo &thread : model->chatThreads())
        ASSERT_TRUE(thread.lastMessageTimestamp.has_value()) << thread.id.toStdString();
    // The first conversation is selected without any call from the test.
    EXPECT_EQ(model->selectedChatID(), QStringLiteral("chat-1199"));
    ASSERT_TRUE(model->lastKnownChatThreadTimestamp().has_value());
    // Compared as stamps because start has milliseconds, while the rows were stored in whole
    // seconds.
    EXPECT_EQ(stamp(*model->lastKnownChatThreadTimestamp()), stamp(start.addSecs(1199 * 60)));
}

TEST_F(InboxLoading, MessagesOfTheSelectedConversationInTheirOrder)
{
    const QDateTime now = QDateTime::currentDateTimeUtc();
    const QString c1 = unique(QStringLiteral("c1"));
    const QString c2 = unique(QStringLiteral("c2"));
    addConversation(c1, QStringLiteral("Jane Doe"), now.addDays(-1));
    addConversation(c2, QStringLiteral("Bob Ray"), now.addDays(-2));
    // Inserted as 2, 1, 3, so the expected order has to come from sequence_number and not from
    // insertion.
    insert(QStringLiteral("messages"), QJsonArray{QJsonObject{{"chat_id", c1}, {"sequence_number", 2}, {"sender_side", "right"}, {"text", "second"}},
                                                  QJsonObject{{"chat_id", c1}, {"sequence_number", 1}, {"sender_side", "left"}, {"text", "first"},
                                                              {"timestamp_display", "9:00"}},
                                                  QJsonObject{{"chat_id", c1}, {"sequence_number", 3}, {"sender_side", "Left"}, {"text", ""}}});
    const QString draftId = addDraft(c1, QStringLiteral("Thanks!"));
    const QString scheduledId = addScheduled(c1, QStringLiteral("See you"));
    addScheduled(c1, QStringLiteral("Sent long ago"), true);
    // The due date is an hour ago, so the reminder is due and adds a task line to the
    // conversation. The update names both the conversation and the user.
    BackendQuery reminder = m_client->from(QStringLiteral("chat_threads"));
    reminder.update(QJsonObject{{"reminder_due_date", stamp(now.addSecs(-3600))}, {"reminder_task_text", "Follow up"}})
        .eq(QStringLiteral("id"), c1)
        .eq(QStringLiteral("user_id"), lowerUser());
    ASSERT_TRUE(runTask(reminder.execute())->ok());

    const auto model = this->model();
    model->setSelectedChatID(c1);
    // Six lines are three messages, the draft, the scheduled message and the task. The scheduled
    // message marked as sent adds none.
    ASSERT_TRUE(waitFor([&] { return model->messages().size() == 6 && !model->isLoading(); }));
    const QList<LinkedInMessage> &lines = model->messages();
    EXPECT_EQ(lines.at(0).content, QStringLiteral("first"));
    EXPECT_EQ(lines.at(0).sender, QStringLiteral("Jane Doe"));
    EXPECT_EQ(lines.at(0).timestamp, QStringLiteral("9:00"));
    EXPECT_EQ(lines.at(1).sender, QStringLiteral("You"));
    // An empty text keeps its line, unlike an absent one, and the side "Left" isn't the exact
    // "left", so the line counts as outgoing.
    EXPECT_EQ(lines.at(2).content, QString());
    EXPECT_FALSE(lines.at(2).isIncoming);
    EXPECT_EQ(lines.at(3).id, QUuid::fromString(draftId));
    EXPECT_EQ(lines.at(3).status, MessageStatus::Draft);
    EXPECT_EQ(lines.at(4).id, QUuid::fromString(scheduledId));
    EXPECT_EQ(lines.at(4).timestamp, QStringLiteral("Scheduled"));
    ASSERT_TRUE(lines.at(5).isReminderTask);
    EXPECT_EQ(model->statusMessage(), QString()) << "nothing to say once the messages show";

    // The task line puts its note into the input and leaves the list.
    lines.at(5).onDoTask();
    EXPECT_EQ(model->messageInput(), QStringLiteral("Follow up"));
    EXPECT_EQ(model->chatIdWithTaskBeingEdited(), c1);
    // Read from the model again, because the list is now one line shorter than when lines was
    // taken.
    EXPECT_EQ(model->messages().size(), 5);

    // Another conversation's selection drops the task and shows only its own lines.
    model->setSelectedChatID(c2);
    // Checked without waiting: the edited task is dropped during the selection itself, while the
    // lines of the new conversation arrive later. It has no messages, so the wait is for an empty
    // list.
    EXPECT_EQ(model->chatIdWithTaskBeingEdited(), std::nullopt);
    ASSERT_TRUE(waitFor([&] { return model->messages().isEmpty() && !model->isLoading(); }));
}

TEST_F(InboxLoading, PollReadsWholeSecondRowsOnceAndAddsNewConversations)
{
    m_bridge.installScript(QStringLiteral("waiting_agent.py"), QStringLiteral("inbox_draft_agent"));
    ASSERT_TRUE(m_bridge.setUp());
    const QDateTime now = QDateTime::currentDateTimeUtc();
    const QString c1 = unique(QStringLiteral("c1"));
    const QString fresh = unique(QStringLiteral("c-new"));
    addConversation(c1, QStringLiteral("Jane Doe"), now.addDays(-1));
    const auto model = this->model();
    ASSERT_EQ(model->chatThreads().size(), 1);

    awaitedVoid(model->executeAgentRun(InboxAgentType::Draft, false));
    ASSERT_TRUE(waitFor([&] { return model->statusMessage() == QStringLiteral("Draft Responses running..."); }, 20s));
    ASSERT_TRUE(model->isPolling());
    // Rows stamped in whole seconds, as the scripts and the embedded backend write them.
    const QDateTime later = model->lastMessageCheckTimestamp()->addSecs(1);
    // All new rows carry one stamp, a second after the model's own check time, so they count as
    // new however long the first load took.
    insert(QStringLiteral("messages"), QJsonObject{{"chat_id", c1}, {"sequence_number", 1}, {"text", "new"}, {"created_at", stamp(later)}});
    insert(QStringLiteral("chat_threads"), QJsonObject{{"id", fresh}, {"created_at", stamp(later)}});
    insert(QStringLiteral("chat_participants"), QJsonObject{{"chat_id", fresh}, {"profile_name", "Newcomer"}});
    insert(QStringLiteral("messages"), QJsonObject{{"chat_id", fresh}, {"sequence_number", 1}, {"text", "hi"}, {"created_at", stamp(later)}});

    ASSERT_TRUE(waitFor([&] { return model->chatThreads().size() == 2; }, 20s));
    // The check time moves to the newest row read. Exact equality works because neither side has a
    // fraction of a second.
    ASSERT_TRUE(waitFor([&] { return model->lastMessageCheckTimestamp() == later; }, 20s));
    // The listed conversation's time arrives with the next poll that brings no new conversation.
    insert(QStringLiteral("messages"), QJsonObject{{"chat_id", c1}, {"sequence_number", 2}, {"text", "again"}, {"created_at", stamp(later)}});
    // This row has the very second the check time already stands at, so a poll must include that
    // boundary. Asking for strictly later rows would miss it.
    ASSERT_TRUE(waitFor([&] { return listed(*model, c1)->lastMessageTimestamp == later; }, 20s));
    // The poll that brought the time may still be logging what it found: judge the polls after it.
    SystemLog::shared().clear();
    ASSERT_TRUE(waitFor([&] { return logMentions(QStringLiteral("[Polling] No new messages found.")); }, 20s));
    // The first quiet poll shows that the one in progress has finished. Clearing again removes its
    // entries, so the next quiet poll is judged on its own.
    SystemLog::shared().clear();
    ASSERT_TRUE(waitFor([&] { return logMentions(QStringLiteral("[Polling] No new messages found.")); }, 20s));
    // Rows at the boundary second are read again by each poll, so those already handled must not
    // be reported as found twice.
    EXPECT_FALSE(logMentions(QStringLiteral("[Polling] Found")));
    EXPECT_EQ(model->chatThreads().size(), 2);

    model->stopAgent();
    // Polling ends within the stopAgent call, while the status text follows later and has to be
    // waited for.
    EXPECT_FALSE(model->isPolling());
    ASSERT_TRUE(waitFor([&] { return model->statusMessage() == QStringLiteral("Agent stopped."); }, 20s));
    // A requested stop is not a failure, so no error remains and the current agent is cleared.
    EXPECT_EQ(model->lastError(), std::nullopt);
    EXPECT_EQ(model->currentAgentType(), std::nullopt);
}

} // namespace
