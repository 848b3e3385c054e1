// The inbox against a scripted server: loads and polls whose answers are held back, the
// filters of every update and delete, and a failed send.
#include "InboxTestSupport.h"

#include "FakeHttpServer.h"
#include "models/UuidText.h"
#include "platform/DelayScale.h"
#include "platform/SystemLog.h"
#include "services/runs/RunCenter.h"

using namespace inbox_test;
using namespace std::chrono_literals;

namespace {

// The same id signs in the test account and, through UuidText::lower, fills the user_id of the
// rows the server returns and the filter the write test looks for. A second constant could let
// those drift apart.
const QUuid founder = QUuid::fromString(QStringLiteral("0b5e3c7a-1d2f-4a6b-8c9d-0e1f2a3b4c5d"));
const QString draftId = QStringLiteral("11111111-2222-4333-8444-555555555555");
const QString scheduledId = QStringLiteral("66666666-7777-4888-8999-aaaaaaaaaaaa");

// The raw target may carry filters such as in.(b) percent-encoded, so a search for the readable
// text has to run on the decoded form.
QString decodedTarget(const FakeRequest &request)
{
    return QUrl::fromPercentEncoding(request.target);
}

// Searches the log shared by the whole process. A hit says something about the running test only
// because SetUp empties the log first.
bool requestLogged(const QString &text)
{
    const QList<LogEntry> entries = SystemLog::shared().entries();
    return std::any_of(entries.cbegin(), entries.cend(), [&](const LogEntry &entry) { return entry.message.contains(text); });
}

// Compares the whole path, so asking for messages does not also match scheduled_messages.
bool isTable(const FakeRequest &request, const QString &table)
{
    return request.path() == QStringLiteral("/rest/v1/") + table;
}

// The members are destroyed in reverse order: the client goes before the directory that holds its
// session file. View models borrow the client as a raw pointer, so the tests keep them as locals,
// which are gone before the fixture's members are.
class InboxRequests : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The factor is global to the process. At 0.01 a scaled delay of 10 s lasts 0.1 s, which
        // lets the polling test see several ticks; TearDown has to put 1.0 back or later tests
        // would run on shortened delays.
        DelayScale::setFactor(0.01);
        SystemLog::shared().clear();
    }
    void TearDown() override { DelayScale::setFactor(1.0); }

    // Each call replaces m_client, which destroys the client of the call before. A test that wants
    // a second model must first let go of the first one and wait until no background run still
    // uses the old client.
    std::unique_ptr<LinkedInInboxViewModel> modelOn(FakeHttpServer &server)
    {
        m_client = std::make_unique<BackendClient>(server.url(), QStringLiteral("anon-key"));
        m_client->setSessionFilePath(m_sessions.filePath(QStringLiteral("session.json")));
        return std::make_unique<LinkedInInboxViewModel>(std::make_unique<TestInboxAccount>(m_client.get(), founder, QStringLiteral("Ada Quill")),
                                                        m_bridge.bridge());
    }

    // Counts what the server has received so far, held requests included, so it can be used to
    // wait for a request that has not been answered yet.
    qsizetype requestsTo(const FakeHttpServer &server, const QString &table, const QByteArray &method = "GET") const
    {
        return std::count_if(server.requests().cbegin(), server.requests().cend(),
                             [&](const FakeRequest &r) { return r.method == method && isTable(r, table); });
    }

    QTemporaryDir m_sessions;
    std::unique_ptr<BackendClient> m_client;
    automation_test::BridgeFixture m_bridge;
};

// Two loads overlap: the first is stopped at its thread query, the second runs to its end, and
// only then does the first get its answer. The late answer names conversation a, so a stale
// publish would show as a wrong id or an extra row.
TEST_F(InboxRequests, ALoadThatANewerOneReplacedPublishesNothing)
{
    int threadQueries = 0;
    FakeHttpServer server([&](const FakeRequest &request) {
        // The counter is raised before the comparison: the first query sees 1 and is held, the
        // second sees 2 and gets conversation b.
        if (isTable(request, QStringLiteral("chat_threads")))
            return ++threadQueries == 1 ? FakeResponse::hold()
                                        : FakeResponse::json(200, R"([{"id":"b","created_at":"2025-01-01T00:00:00Z"}])");
        // The answer depends on which ids are asked for. Only a load that knows about b gets Bea,
        // so the partner name proves which thread list the published conversation came from.
        if (isTable(request, QStringLiteral("chat_participants")))
            return FakeResponse::json(200, decodedTarget(request).contains(QStringLiteral("in.(b)"))
                                               ? R"([{"chat_id":"b","profile_name":"Bea"}])"
                                               : R"([{"chat_id":"a","profile_name":"Al"}])");
        return FakeResponse::json(200, "[]");
    });
    const auto model = modelOn(server);
    // The task starts running at the call and is kept so that it can be awaited later. Waiting for
    // its query to arrive fixes the order; otherwise the second load could be the one that is
    // held.
    QCoro::Task<> older = model->fetchChatThreads();
    ASSERT_TRUE(waitFor([&] { return threadQueries == 1; }));
    awaitedVoid(model->fetchChatThreads());
    ASSERT_EQ(model->chatThreads().size(), 1);
    EXPECT_EQ(model->chatThreads().first().partnerName, QStringLiteral("Bea"));

    // respond takes the position of a request in the server's list. The first chat_threads request
    // belongs to the older load, so the distance from the beginning to it is the index to answer.
    const qsizetype held = std::find_if(server.requests().cbegin(), server.requests().cend(),
                                        [](const FakeRequest &r) { return isTable(r, QStringLiteral("chat_threads")); })
                           - server.requests().cbegin();
    server.respond(held, FakeResponse::json(200, R"([{"id":"a","created_at":"2025-02-01T00:00:00Z"}])"));
    awaitedVoid(std::move(older));
    ASSERT_EQ(model->chatThreads().size(), 1);
    EXPECT_EQ(model->chatThreads().first().id, QStringLiteral("b"));
    // One participants query in total means the older load stopped after its thread list and did
    // not go on to ask for the people of conversation a.
    EXPECT_EQ(requestsTo(server, QStringLiteral("chat_participants")), 1);
    EXPECT_EQ(model->statusMessage(), QString()) << "nothing to say once the conversations show";
}

// The load gets its threads and participants and is then suspended on the messages query while the
// model is destroyed. The answer resumes the coroutine without its owner. The check is that the
// task still completes; the client belongs to the fixture and is alive throughout.
TEST_F(InboxRequests, AViewModelGoneDuringALoadIsNotTouched)
{
    FakeHttpServer server([&](const FakeRequest &request) {
        if (isTable(request, QStringLiteral("chat_threads")))
            return FakeResponse::json(200, R"([{"id":"a","created_at":"2025-01-01T00:00:00Z"}])");
        if (isTable(request, QStringLiteral("chat_participants")))
            return FakeResponse::json(200, R"([{"chat_id":"a","profile_name":"Al"}])");
        if (isTable(request, QStringLiteral("messages")))
            return FakeResponse::hold();
        return FakeResponse::json(200, "[]");
    });
    auto model = modelOn(server);
    QCoro::Task<> load = model->fetchChatThreads();
    ASSERT_TRUE(waitFor([&] { return requestsTo(server, QStringLiteral("messages")) == 1; }));
    model.reset();
    // Answers the newest request, so the held messages query has to be the last one the server
    // received.
    server.respond(server.requests().size() - 1, FakeResponse::json(200, R"([{"chat_id":"a","created_at":"2025-01-02T00:00:00Z"}])"));
    awaitedVoid(std::move(load));
}

// The first messages query is held to keep one poll open while the timer goes on. The skipped tick
// shows in the log, since it sends nothing the server could count.
TEST_F(InboxRequests, ATickWhileAPollRunsIsSkipped)
{
    m_bridge.installScript(QStringLiteral("waiting_agent.py"), QStringLiteral("inbox_draft_agent"));
    ASSERT_TRUE(m_bridge.setUp());
    int polls = 0;
    FakeHttpServer server([&](const FakeRequest &request) {
        // The table test stands first, so polls counts queries to messages only. The first is held
        // and the later ones fall through to the empty list.
        if (isTable(request, QStringLiteral("messages")) && ++polls == 1)
            return FakeResponse::hold();
        return FakeResponse::json(200, "[]");
    });
    const auto model = modelOn(server);
    awaitedVoid(model->executeAgentRun(InboxAgentType::Draft, false));
    ASSERT_TRUE(waitFor([&] { return polls == 1; }, 20s));
    ASSERT_TRUE(waitFor([] { return requestLogged(QStringLiteral("Skipping this tick.")); }, 20s));
    // Still 1 after a tick was logged as skipped: that tick found the open poll and sent no query
    // of its own.
    EXPECT_EQ(polls, 1);
    // The poll asks for rows from a point in time onwards, not for the whole message history.
    EXPECT_TRUE(decodedTarget(server.requests().last()).contains(QStringLiteral("created_at=gte.")));

    server.respond(server.requests().size() - 1, FakeResponse::json(200, "[]"));
    // Once the held poll is answered, at least two more have to follow. This shows that skipping a
    // tick does not end the polling.
    ASSERT_TRUE(waitFor([&] { return polls >= 3; }, 20s));
    model->stopAgent();
    // The stop takes effect later, so the test waits for its status line before the model, the
    // server and the bridge are torn down.
    ASSERT_TRUE(waitFor([&] { return model->statusMessage() == QStringLiteral("Agent stopped."); }, 20s));
}

// Runs six operations that change stored rows, then goes through every request the server
// recorded. A write that selected rows by id alone would be caught here, whichever operation sent
// it.
TEST_F(InboxRequests, EveryUpdateAndDeleteNamesTheUser)
{
    const QByteArray draftRow = QStringLiteral(R"([{"id":"%1","chat_id":"c1","user_id":"%2","draft_text":"x","created_by":"AI"}])")
                                    .arg(draftId, UuidText::lower(founder)).toUtf8();
    const QByteArray scheduledRow = QStringLiteral(R"([{"id":"%1","chat_id":"c1","user_id":"%2","draft_text":"y","is_sent":false}])")
                                        .arg(scheduledId, UuidText::lower(founder)).toUtf8();
    FakeHttpServer server([&](const FakeRequest &request) {
        const QString target = decodedTarget(request);
        // Only a body with Hello fails. The inserts of the earlier operations get 201, so one
        // handler serves both the successful writes and the refused message at the end.
        if (request.method == "POST")
            return request.body.contains("Hello") ? FakeResponse::json(500, R"({"message":"disk full"})") : FakeResponse::json(201, "[]");
        if (request.method == "PATCH")
            return FakeResponse::json(200, QStringLiteral(R"([{"user_id":"%1"}])").arg(UuidText::lower(founder)).toUtf8());
        // Both ids are in the answer, so it confirms the removal whichever of the two rows the
        // request was meant to delete.
        if (request.method == "DELETE")
            return FakeResponse::json(200, QStringLiteral(R"([{"id":"%1"},{"id":"%2"}])").arg(draftId, scheduledId).toUtf8());
        if (isTable(request, QStringLiteral("message_drafts")))
            return FakeResponse::json(200, draftRow);
        // The text chat_id=eq. contains id=eq., so a query by conversation would pass the first
        // search as well. The second search sends such queries on to the empty list.
        if (isTable(request, QStringLiteral("scheduled_messages")) && target.contains(QStringLiteral("id=eq.")) && !target.contains(QStringLiteral("chat_id=eq.")))
            return FakeResponse::json(200, scheduledRow);
        return FakeResponse::json(200, "[]");
    });
    const auto model = modelOn(server);
    LinkedInMessage draft;
    draft.id = QUuid::fromString(draftId);
    draft.chatId = QStringLiteral("c1");
    draft.content = QStringLiteral("x");
    draft.status = MessageStatus::Draft;
    EXPECT_TRUE(awaited(model->scheduleSingleMessage(draft)));
    // The copy keeps the conversation and the text; only the id and the status change, so that the
    // message points at the scheduled row.
    LinkedInMessage scheduled = draft;
    scheduled.id = QUuid::fromString(scheduledId);
    scheduled.status = MessageStatus::Scheduled;
    EXPECT_TRUE(awaited(model->unscheduleSingleMessage(scheduled)));
    EXPECT_TRUE(awaited(model->setReminder(QStringLiteral("c1"), 3, true, QStringLiteral("note"))));
    EXPECT_TRUE(awaited(model->clearReminder(QStringLiteral("c1"))));
    EXPECT_TRUE(awaited(model->archiveChat(QStringLiteral("c1"))));
    model->prepareTaskForEditing(QStringLiteral("c1"), QStringLiteral("Follow up"));
    model->sendOrUpdateMessage();
    // The server lists no threads, so a reload after the saved task ends with this line. Waiting
    // for it makes sure the writes are in the list before they are checked.
    ASSERT_TRUE(waitFor([&] { return model->statusMessage() == QStringLiteral("No conversations found."); }));
    EXPECT_EQ(model->chatIdWithTaskBeingEdited(), std::nullopt);

    int writes = 0;
    for (const FakeRequest &request : server.requests()) {
        // Reads change nothing and an insert selects no existing rows, so only PATCH and DELETE
        // need the user filter.
        if (request.method != "PATCH" && request.method != "DELETE")
            continue;
        ++writes;
        EXPECT_TRUE(decodedTarget(request).contains(QStringLiteral("user_id=eq.") + UuidText::lower(founder))) << request.target.toStdString();
    }
    // Without the count the loop would also pass if no write had been sent. Six operations ran
    // before it, and six filtered writes are expected.
    EXPECT_EQ(writes, 6);

    // A new message the backend refused goes back into the empty input.
    model->setSelectedChatID(QStringLiteral("c1"));
    model->setMessageInput(QStringLiteral("Hello there"));
    model->sendOrUpdateMessage();
    // The input is emptied at the call, before the backend has answered. The text seen further
    // down must therefore have been put back by the failure, not merely left there.
    EXPECT_EQ(model->messageInput(), QString());
    ASSERT_TRUE(waitFor([&] { return !model->isLoading(); }));
    EXPECT_EQ(model->messageInput(), QStringLiteral("Hello there"));
    ASSERT_TRUE(model->lastError());
    EXPECT_TRUE(model->lastError()->startsWith(QStringLiteral("Failed to schedule new message: ")));
}

// A bulk approval goes on when its screen goes: the rows move, and the next inbox screen says
// how the approval ended once its conversations are in.
TEST_F(InboxRequests, ABulkApprovalLeftMidwayMovesItsRowsAndTheNextScreenSaysSo)
{
    const QByteArray draftRow = QStringLiteral(R"([{"id":"%1","chat_id":"c1","user_id":"%2","draft_text":"x","created_by":"AI"}])")
                                    .arg(draftId, UuidText::lower(founder)).toUtf8();
    // The handler reads this flag by reference, so the test can let the first load read its drafts
    // normally and then hold the read that the bulk action makes.
    bool holdDraftReads = false;
    FakeHttpServer server([&](const FakeRequest &request) {
        if (isTable(request, QStringLiteral("chat_threads")))
            return FakeResponse::json(200, R"([{"id":"c1","created_at":"2025-01-01T00:00:00Z"}])");
        if (isTable(request, QStringLiteral("chat_participants")))
            return FakeResponse::json(200, R"([{"chat_id":"c1","profile_name":"Jane Doe"}])");
        if (request.method == "POST")
            return FakeResponse::json(201, "[]");
        if (request.method == "DELETE")
            return FakeResponse::json(200, QStringLiteral(R"([{"id":"%1"}])").arg(draftId).toUtf8());
        if (isTable(request, QStringLiteral("message_drafts")))
            return holdDraftReads ? FakeResponse::hold() : FakeResponse::json(200, draftRow);
        return FakeResponse::json(200, "[]");
    });
    auto model = modelOn(server);
    awaitedVoid(model->fetchChatThreads());
    // The conversation must count as having a draft before bulk mode is switched on, because bulk
    // mode takes its first selection from what is pending.
    ASSERT_EQ(model->draftChatIDs(), QSet<QString>{QStringLiteral("c1")});
    model->toggleBulkSelectionMode();
    holdDraftReads = true;
    model->performBulkAction();
    // The load made the first draft query, so a second one means the bulk action has reached its
    // own read and is now held there.
    ASSERT_TRUE(waitFor([&] { return requestsTo(server, QStringLiteral("message_drafts")) >= 2; }));
    const qsizetype held = server.requests().size() - 1;

    // Destroys the model while the approval waits for its rows. What follows has to come from work
    // that does not depend on the model.
    model.reset();
    // Lowered before the answer goes out, so that later draft reads, those of the next screen
    // among them, are not held too.
    holdDraftReads = false;
    server.respond(held, FakeResponse::json(200, draftRow));
    ASSERT_TRUE(waitFor([&] { return requestsTo(server, QStringLiteral("message_drafts"), "DELETE") == 1; }));
    // The approval still sends requests after its model is gone. It has to end before modelOn is
    // called again, because that call destroys the client it was started with.
    ASSERT_TRUE(waitFor([] { return !RunCenter::shared().runOf(RunKind::InboxAgents); }));
    EXPECT_EQ(requestsTo(server, QStringLiteral("scheduled_messages"), "POST"), 1);

    auto next = modelOn(server);
    // The new model took no part in the approval, so the count in its status line can only come
    // from the outcome kept in RunCenter.
    next->onAppear();
    EXPECT_TRUE(waitFor([&] { return next->statusMessage() == QStringLiteral("1 message scheduled successfully."); }))
        << next->statusMessage().toStdString();
    // Showing the outcome also uses it up, so another inbox screen would not announce the same
    // approval again.
    EXPECT_FALSE(RunCenter::shared().hasOutcome(RunFlow::Inbox));
}

} // namespace
