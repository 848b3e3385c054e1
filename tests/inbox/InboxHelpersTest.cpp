// The inbox's pure pieces: the canonical profile link, recognising the founder, grouping,
// the two conversation orders, reading backend times, and the rows read and written.
#include "features/inbox/ConversationOrder.h"
#include "features/inbox/InboxParticipants.h"
#include "features/inbox/InboxPayloads.h"
#include "features/inbox/InboxQueries.h"
#include "features/inbox/InboxRows.h"

#include <QJsonDocument>

#include <gtest/gtest.h>

namespace {

// Both sides are optional because an absent link and an empty one are different results:
// std::nullopt stays std::nullopt, while a link of nothing but white space becomes an empty
// QString.
struct LinkCase
{
    std::optional<QString> input;
    std::optional<QString> expected;
};

// The owner removal tested below matches links in this canonical form, so a changed expectation
// here also changes who is taken for the founder.
TEST(InboxProfileLink, CanonicalForms)
{
    const QString marker = QStringLiteral("linkedin.com/in/");
    const std::vector<LinkCase> cases = {
        {std::nullopt, std::nullopt},
        {QStringLiteral(" \n\t "), QString()},
        {QStringLiteral("  https://www.LINKEDIN.COM/in/Jane-Doe/ "), marker + "jane-doe"},
        {QStringLiteral("http://linkedin.com/in/jane-doe"), marker + "jane-doe"},
        {QStringLiteral("linkedin.com/in/jane-doe?utm=x"), marker + "jane-doe"},
        {QStringLiteral("linkedin.com/in/jane-doe/?utm=x"), marker + "jane-doe/"},
        {QStringLiteral("https://www.linkedin.com/in/jane-doe/ACoAAB12cd/"), marker + "jane-doe"},
        {QStringLiteral("https://www.linkedin.com/in/jane-doe/urn:li:fs_miniiprofile:ACo123"), marker + "jane-doe"},
        {QStringLiteral("https://www.linkedin.com/in/ACoAAB12cd"), marker + "acoaab12cd"},
        {QStringLiteral("https://www.linkedin.com/in//ACoAAB12cd"), marker},
        {QStringLiteral("linkedin.com/in//urn:li:fs_miniiprofile:x?q"), marker + "/urn:li:fs_miniiprofile:x"},
        {QStringLiteral("linkedin.com/in/jane/urn:li:fs_miniprofile:x"), marker + "jane/urn:li:fs_miniprofile:x"},
        {QStringLiteral("https://de.linkedin.com/in/jane"), QStringLiteral("de.") + marker + "jane"},
        {QStringLiteral("https://de.linkedin.com/in/jane/ACoA1"), marker + "jane"},
        {QStringLiteral("https://www.linkedin.com/company/acme/?x=1#top"), QStringLiteral("linkedin.com/company/acme/")},
        {QStringLiteral("linkedin.com/in/jane#about"), marker + "jane"},
    };
    // EXPECT_EQ lets the remaining rows run after a mismatch, and the streamed input tells which
    // row failed. The first row has no input to print, hence value_or.
    for (const LinkCase &c : cases)
        EXPECT_EQ(InboxParticipants::canonicalInboxProfileLink(c.input), c.expected) << c.input.value_or("(absent)").toStdString();
}

ChatParticipant participant(const QString &chat, const std::optional<QString> &name, const std::optional<QString> &link)
{
    ChatParticipant p;
    // An empty chat argument stands for a row without a chat id, the case that the grouping test
    // expects under the key "unknown".
    p.chatId = chat.isEmpty() ? std::nullopt : std::optional<QString>(chat);
    p.profileName = name;
    p.profileLink = link;
    return p;
}

TEST(InboxParticipantsTest, OwnerRemovalByLinkAndName)
{
    // The owner link becomes linkedin.com/in/ada, so the first person matches although that link
    // is spelled with ?x=1 and without a scheme.
    const std::optional<QString> owner = InboxParticipants::canonicalInboxProfileLink(QStringLiteral("http://www.linkedin.com/in/Ada/"));
    const QList<ChatParticipant> people = {participant("c", "Ada", "linkedin.com/in/ada?x=1"), participant("c", "Ada", std::nullopt),
                                           participant("c", "Ben", "https://linkedin.com/in/ben")};
    const QList<ChatParticipant> byLink = InboxParticipants::removeOwnerByLink(people, owner);
    ASSERT_EQ(byLink.size(), 2);
    // The second Ada has the founder's name but no link, and removal by link must leave that row
    // for removal by name.
    EXPECT_EQ(byLink.at(0).profileLink, std::nullopt);
    // An unknown owner link removes nobody. Comparing two absent links as equal would wrongly drop
    // the second Ada here.
    EXPECT_EQ(InboxParticipants::removeOwnerByLink(people, std::nullopt).size(), 3);

    // Names are compared trimmed and without regard to case, so the first entry equals "Ada
    // Quill". Inner spacing counts: the two spaces in the second entry make it a different name,
    // and an entry without a name stays too.
    const QList<ChatParticipant> named = {participant("c", " \nada quill\t", std::nullopt), participant("c", "Ada  Quill ", std::nullopt),
                                          participant("c", std::nullopt, std::nullopt)};
    const QList<ChatParticipant> byName = InboxParticipants::removeOwnerByName(named, QStringLiteral("Ada Quill"));
    ASSERT_EQ(byName.size(), 2);
    EXPECT_EQ(byName.at(0).profileName, QStringLiteral("Ada  Quill "));
}

TEST(InboxParticipantsTest, GroupingAndRepresentatives)
{
    const QList<ChatParticipant> people = {participant("a", "Jane Doe", "linkedin.com/in/ACoA1"), participant("a", "jane doe ", "linkedin.com/in/jane"),
                                           participant("a", std::nullopt, ""), participant("", "Ben", std::nullopt)};
    const auto byChat = InboxParticipants::groupParticipantsByChat(people);
    EXPECT_EQ(byChat.value("a").size(), 3);
    // Ben has no chat id and is filed under a fixed key instead of being dropped.
    EXPECT_EQ(byChat.value("unknown").size(), 1);
    const auto byName = InboxParticipants::groupParticipantsByName(people);
    // The key is the trimmed, lower-case name, which brings "Jane Doe" and "jane doe " together.
    // The participant without a name gets a reserved key, so absent names form a group of their
    // own.
    EXPECT_EQ(byName.value("jane doe").size(), 2);
    EXPECT_EQ(byName.value("__nil_name__").size(), 1);

    // One participant is kept for each name within the conversation: the two Janes become one and
    // the nameless row stays, so three rows give two. This mode picks the readable link over the
    // ACoA one, although the ACoA row comes first in the input.
    const auto preferPublic = InboxParticipants::representatives(byChat.value("a"), InboxParticipants::Representative::PreferPublicLink);
    ASSERT_EQ(preferPublic.size(), 2);
    EXPECT_EQ(preferPublic.at(0).profileLink, QStringLiteral("linkedin.com/in/jane"));
    // Here the link that sorts first wins. Upper-case A (65) comes before lower-case j (106), so
    // the ACoA1 link beats jane.
    const auto textOrder = InboxParticipants::representatives(byChat.value("a"), InboxParticipants::Representative::FirstLinkInTextOrder);
    EXPECT_EQ(textOrder.at(0).profileLink, QStringLiteral("linkedin.com/in/ACoA1"));
}

TEST(InboxParticipantsTest, StoredMessagesBecomeLines)
{
    StoredMessage left;
    left.chatId = QStringLiteral("c");
    left.senderSide = QStringLiteral("left");
    left.text = QStringLiteral("Hi");
    // The side is matched exactly: "left" is incoming, and "Left" falls through to the outgoing
    // side with the sender "You".
    StoredMessage capital = left;
    capital.senderSide = QStringLiteral("Left");
    capital.timestampDisplay = QStringLiteral("9:15");
    StoredMessage noText = left;
    // An absent text drops the row, so three stored messages give two lines.
    noText.text.reset();
    const QList<LinkedInMessage> lines = InboxParticipants::convertStoredMessages({left, noText, capital}, QStringLiteral("Jane"));
    ASSERT_EQ(lines.size(), 2);
    EXPECT_TRUE(lines.at(0).isIncoming);
    EXPECT_EQ(lines.at(0).sender, QStringLiteral("Jane"));
    EXPECT_EQ(lines.at(1).sender, QStringLiteral("You"));
    EXPECT_EQ(lines.at(1).timestamp, QStringLiteral("9:15"));
    // These rows carry no id, so each conversion makes up a new one. Two conversions of the same
    // row can't be matched by line id.
    EXPECT_NE(lines.at(0).id, InboxParticipants::convertStoredMessages({left}, QStringLiteral("Jane")).at(0).id);
}

// The name doubles as the id, so a conversation is easy to recognise after sorting. The three
// times are the reminder's due date, the last sent message and the newest message.
ChatThreadInfo thread(const QString &name, std::optional<QDateTime> due, std::optional<QDateTime> sent, std::optional<QDateTime> newest)
{
    ChatThreadInfo t;
    t.id = name;
    t.partnerName = name;
    t.reminderDueDate = due;
    t.lastMessageSentAt = sent;
    t.lastMessageTimestamp = newest;
    return t;
}

QStringList namesOf(const QList<ChatThreadInfo> &threads)
{
    QStringList names;
    for (const ChatThreadInfo &t : threads)
        names.append(t.partnerName);
    return names;
}

TEST(ConversationOrderTest, BothOrdersWithAnInjectedToday)
{
    // The day is passed into the sort instead of being read from the clock, which keeps the
    // expected orders the same whenever the test runs.
    const QDate today(2025, 3, 10);
    const QDateTime noon(today, QTime(12, 0));
    const QList<ChatThreadInfo> threads = {
        thread("zed", std::nullopt, std::nullopt, std::nullopt),
        thread("Amy", std::nullopt, std::nullopt, std::nullopt),
        thread("later-reminder", noon.addDays(3), std::nullopt, std::nullopt),
        thread("due-tonight", noon.addSecs(10 * 3600), std::nullopt, std::nullopt),
        thread("overdue", noon.addDays(-2), std::nullopt, std::nullopt),
        thread("sent-old", std::nullopt, noon.addDays(-5), noon.addDays(-1)),
        thread("newest-only", std::nullopt, std::nullopt, noon.addDays(-3)),
        thread("sent-new", std::nullopt, noon.addDays(-4), std::nullopt),
    };
    // The sort works in place, so each order starts from its own copy of the unsorted list.
    QList<ChatThreadInfo> load = threads;
    ConversationOrder::sort(load, today);
    // Reminders come first by due date. The rest use the last sent time and fall back to the
    // newest message: newest-only (3 days ago), sent-new (4), sent-old (5). The newest message of
    // sent-old, a day old, doesn't count because a sent time exists. Conversations without any
    // time follow by name.
    EXPECT_EQ(namesOf(load), QStringList({"overdue", "due-tonight", "later-reminder", "newest-only", "sent-new", "sent-old", "Amy", "zed"}));

    QList<ChatThreadInfo> poll = threads;
    ConversationOrder::sortAfterPoll(poll, today);
    // After a poll, conversations with a sent time come before those with just a newest message,
    // so newest-only drops behind sent-old although its time is more recent.
    EXPECT_EQ(namesOf(poll), QStringList({"overdue", "due-tonight", "later-reminder", "sent-new", "sent-old", "newest-only", "Amy", "zed"}));

    // A day later the later reminder is still not due; at its day it is.
    EXPECT_FALSE(ConversationOrder::isDue(threads.at(2), today.addDays(2)));
    // The reminder falls on 13 March at noon. The comparison is by calendar day, so it counts as
    // due for that whole day, just as due-tonight at 22:00 is due on the 10th.
    EXPECT_TRUE(ConversationOrder::isDue(threads.at(2), today.addDays(3)));

    // A plain character comparison would move B (66) ahead of b (98). The conversation that came
    // first has to stay first.
    QList<ChatThreadInfo> sameName = {thread("b", std::nullopt, std::nullopt, std::nullopt), thread("B", std::nullopt, std::nullopt, std::nullopt)};
    sameName[1].id = QStringLiteral("second");
    ConversationOrder::sortAfterPoll(sameName, today);
    EXPECT_EQ(sameName.at(0).id, QStringLiteral("b"));
}

// An expected std::nullopt means that the text must be rejected.
struct TimeCase
{
    QString text;
    std::optional<QDateTime> expected;
};

TEST(InboxTimes, BackendTimesWithAndWithoutFractions)
{
    const QDateTime base(QDate(2025, 3, 4), QTime(9, 15, 42), Qt::UTC);
    // Offsets are applied, so 10:15:42+01:00 and 04:15:42-05:00 are both 09:15:42 UTC. Digits
    // beyond milliseconds are cut: .123456 gives 123 ms. A space in place of the T is not
    // accepted.
    const std::vector<TimeCase> cases = {
        {"2025-03-04T09:15:42Z", base},
        {"2025-03-04T09:15:42+00:00", base},
        {"2025-03-04T10:15:42+01:00", base},
        {"2025-03-04T04:15:42-05:00", base},
        {"2025-03-04T09:15:42.120Z", base.addMSecs(120)},
        {"2025-03-04T09:15:42.123456+00:00", base.addMSecs(123)},
        {"2025-03-04 09:15:42", std::nullopt},
        {"yesterday", std::nullopt},
    };
    for (const TimeCase &c : cases) {
        const std::optional<QDateTime> read = InboxQueries::backendTime(c.text);
        EXPECT_EQ(read.has_value(), c.expected.has_value()) << c.text.toStdString();
        // A mismatch in has_value is already reported above, and the guard keeps an absent time
        // from being dereferenced.
        if (read && c.expected) {
            EXPECT_EQ(read->toMSecsSinceEpoch(), c.expected->toMSecsSinceEpoch()) << c.text.toStdString();
        }
    }
    EXPECT_EQ(InboxQueries::backendTime(std::nullopt), std::nullopt);
}

// QJsonObject keeps its keys sorted, so the expected texts must list them alphabetically, whatever
// order toJson inserts them in.
QByteArray compact(const QJsonObject &object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

TEST(InboxPayloadsTest, EveryKeyWrittenAbsentValuesAsNull)
{
    const QUuid id = QUuid::fromString(QStringLiteral("0b5e3c7a-1d2f-4a6b-8c9d-0e1f2a3b4c5d"));
    // The 750 ms are cut and not rounded up, giving 09:15:42Z. Ids are written in upper case
    // without braces.
    const ScheduledMessagePayload scheduled{id, "c,1", "Hi", QDateTime(QDate(2025, 3, 4), QTime(9, 15, 42, 750), Qt::UTC), false, id, "AI"};
    EXPECT_EQ(compact(scheduled.toJson()),
              R"({"chat_id":"c,1","created_by":"AI","draft_text":"Hi","id":"0B5E3C7A-1D2F-4A6B-8C9D-0E1F2A3B4C5D","is_sent":false,"scheduled_send_time":"2025-03-04T09:15:42Z","user_id":"0B5E3C7A-1D2F-4A6B-8C9D-0E1F2A3B4C5D"})");
    // The cleared fields must be present as null, since a missing key and a null one are different
    // things in JSON. The repeat flag is false instead of null.
    EXPECT_EQ(compact(ReminderClearPayload{}.toJson()),
              R"({"reminder_due_date":null,"reminder_interval_days":null,"reminder_repeat":false,"reminder_task_text":null})");
    // The due date is already text and goes out unchanged, milliseconds included.
    EXPECT_EQ(compact(ReminderUpdatePayload{"2025-03-04T09:15:42.000Z", true, 7, std::nullopt}.toJson()),
              R"({"reminder_due_date":"2025-03-04T09:15:42.000Z","reminder_interval_days":7,"reminder_repeat":true,"reminder_task_text":null})");
    EXPECT_EQ(compact(TaskClearPayload{}.toJson()), R"({"reminder_task_text":null})");
    EXPECT_EQ(compact(DraftUpdatePayload{"c", "U", "T", "User"}.toJson()), R"({"chat_id":"c","created_by":"User","draft_text":"T","user_id":"U"})");
    EXPECT_EQ(compact(ProfileUpdatePayload{"https://linkedin.com/in/ada"}.toJson()), R"({"linkedin_profile_url":"https://linkedin.com/in/ada"})");

    // Unlike the payloads above, a draft leaves out the keys of its absent fields.
    MessageDraft draft;
    draft.id = id;
    draft.userId = id;
    draft.chatId = QStringLiteral("c");
    EXPECT_EQ(compact(draft.toJson()), R"({"chat_id":"c","id":"0B5E3C7A-1D2F-4A6B-8C9D-0E1F2A3B4C5D","user_id":"0B5E3C7A-1D2F-4A6B-8C9D-0E1F2A3B4C5D"})");
}

// QJsonDocument gives an empty object for text that doesn't parse, so a typo in a literal would
// act like a row without keys.
QJsonObject json(const char *text)
{
    return QJsonDocument::fromJson(text).object();
}

TEST(InboxRowsTest, RequiredAndOptionalKeys)
{
    // A message row needs neither id nor text, whereas a draft below needs both id and user_id,
    // and a null counts as missing there.
    const auto message = StoredMessage::fromJson(json(R"({"id":null,"text":null})"));
    ASSERT_TRUE(message.ok());
    EXPECT_FALSE(message.value().id.has_value());
    EXPECT_FALSE(MessageDraft::fromJson(json(R"({"id":"0b5e3c7a-1d2f-4a6b-8c9d-0e1f2a3b4c5d"})")).ok());
    EXPECT_FALSE(MessageDraft::fromJson(json(R"({"id":null,"user_id":"0b5e3c7a-1d2f-4a6b-8c9d-0e1f2a3b4c5d"})")).ok());
    EXPECT_TRUE(MessageDraft::fromJson(json(R"({"id":"0b5e3c7a-1d2f-4a6b-8c9d-0e1f2a3b4c5d","user_id":"0b5e3c7a-1d2f-4a6b-8c9d-0e1f2a3b4c5d"})")).ok());
    EXPECT_FALSE(FetchedScheduledMessage::fromJson(json(R"({"id":"0b5e3c7a-1d2f-4a6b-8c9d-0e1f2a3b4c5d","user_id":"0b5e3c7a-1d2f-4a6b-8c9d-0e1f2a3b4c5d","is_sent":null})")).ok());
    EXPECT_FALSE(FetchedChatThread::fromJson(json(R"({"id":"c","created_at":null})")).ok());
    const auto thread = FetchedChatThread::fromJson(json(R"({"id":"c","created_at":"2025-03-04T09:15:42Z"})"));
    ASSERT_TRUE(thread.ok());
    EXPECT_FALSE(thread.value().reminderDueDate.has_value());
    // A malformed UUID fails the whole row instead of being read as an absent id.
    EXPECT_FALSE(ChatParticipant::fromJson(json(R"({"id":"not-a-uuid"})")).ok());
}

TEST(InboxRecordsTest, IdentityAndAgentNames)
{
    ChatThreadInfo a;
    a.id = QStringLiteral("x");
    ChatThreadInfo b = a;
    b.status = MessageStatus::Draft;
    b.partnerName = QStringLiteral("Other");
    // Identity rests on the id alone: a changed status or partner still means the same
    // conversation. The hash has to agree, or hashed containers would miss equal entries.
    EXPECT_EQ(a, b);
    EXPECT_EQ(qHash(a), qHash(b));
    LinkedInMessage line;
    line.id = QUuid::createUuid();
    LinkedInMessage task = line;
    task.isReminderTask = true;
    // For lines the id isn't enough, because a task line and a message line with the same id must
    // stay distinct.
    EXPECT_FALSE(line == task);
    EXPECT_EQ(inboxAgentFromName(QStringLiteral("Draft Responses")), InboxAgentType::Draft);
    EXPECT_EQ(inboxAgentFromName(QStringLiteral("Send Drafts")), InboxAgentType::Send);
    // Agent names are matched with exact case, and an unknown or empty name gives no agent.
    EXPECT_EQ(inboxAgentFromName(QStringLiteral("send drafts")), std::nullopt);
    EXPECT_EQ(inboxAgentFromName(QString()), std::nullopt);
}

} // namespace
