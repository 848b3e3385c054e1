// What one client may make the server hold, and who gives way when the server is full: a client
// that sends without reading is served one request at a time and its large answer is sent from its
// file, the connection longest at its present step makes room whatever it waits for, a transfer
// that moves never does and a newcomer waits its turn rather than cut one, nor does a newcomer
// whose request the server has not read yet, past the memory budget a body waits rather than grows,
// requests whose clients have left are dropped unserved, requests beyond the queue's bounds (count
// or bytes) are turned away with 503 while sign-ins wait in a queue of their own, sign-ins after
// repeated failures wait without a worker (a worker, not the server, reads whose they are), and an
// upload is on the disk, outside memory, before it waits for the write lock. The server runs on the
// test's thread, so the test decides when it works and looks at what it holds in between.
#include "BackendFixture.h"
#include "BackendHttpServer.h"
#include "BackendWorkers.h"
#include "PasswordHasher.h"
#include "RawHttpClient.h"
#include "SqliteDatabase.h"
#include "TableCatalogue.h"

#include <QCoreApplication>
#include <QDir>
#include <QTest>
#include <QTimer>

#include <functional>

namespace {

constexpr qsizetype LargeObjectBytes = 8 * 1024 * 1024;
// Longer than any test takes: a transfer that moved at all is still moving within a test.
constexpr int TransfersStillMoveMs = 60 * 60 * 1000;
// How long a wait for the server's state may take: it ends as soon as the state is there, so the
// time-out only has to outlast a sanitized build on a busy machine.
constexpr int WaitMs = 30000;

// The bytes of the files this process holds open in a folder, named or not (a staged upload has
// no name until it is put in place).
qint64 stagedBytes(const QString &folder)
{
    qint64 total = 0;
    const QDir descriptors(QStringLiteral("/proc/self/fd"));
    for (const QFileInfo &descriptor : descriptors.entryInfoList(QDir::Files | QDir::System)) {
        if (descriptor.symLinkTarget().startsWith(folder + QLatin1Char('/')))
            total += descriptor.size();
    }
    return total;
}

} // namespace

class ConnectionLimitTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        // Answers on their way are delivered to a server that still exists.
        if (workers)
            workers->waitForDone();
        server.reset();
        workers.reset();
    }

    void start(int workerCount, const HttpLimits &limits)
    {
        ASSERT_TRUE(PasswordHasher::initialize());
        workers = std::make_unique<BackendWorkers>(dir.path(), TableCatalogue::builtIn());
        QString error;
        ASSERT_TRUE(workers->open(workerCount, &error)) << error.toStdString();
        workers->setServiceLimits(limits);
        server = std::make_unique<BackendHttpServer>(*workers, limits);
        ASSERT_TRUE(server->listen(QHostAddress::LocalHost, 0));
        RawHttpClient client(server->serverPort());
        client.send(request("POST", "/auth/v1/signup", R"({"email":"limits@example.com","password":"secret-pass"})"));
        const HttpAnswer signedUp = client.readAnswer();
        ASSERT_EQ(signedUp.status, 200) << signedUp.body.toStdString();
        userId = signedUp.object().value("user").toObject().value("id").toString().toLatin1();
        accessToken = signedUp.object().value("access_token").toString().toLatin1();
    }

    // Serves every request the server may take now and delivers every answer, as often as it
    // takes for a client that pipelined requests to have all of them served if nothing held them back.
    // Serves until an answer waits unsent for its client (true), or gives up after WaitMs.
    bool answerWaits()
    {
        return QTest::qWaitFor([this] {
            workers->waitForDone();
            return server->unsentBytes() > 0;
        }, WaitMs);
    }

    // Serves until an answer waits for a client that takes no more of it: what is unsent stays
    // the same through ten looks, each after the server had a turn, where bytes on their way
    // would have moved at every turn.
    bool answerStalls()
    {
        constexpr int StillLooks = 10;
        qint64 last = -1;
        int still = 0;
        return QTest::qWaitFor([&] {
            workers->waitForDone();
            const qint64 unsent = server->unsentBytes();
            still = unsent > 0 && std::exchange(last, unsent) == unsent ? still + 1 : 0;
            return still >= StillLooks;
        }, WaitMs);
    }

    void settle(int rounds = 12)
    {
        for (int i = 0; i < rounds; ++i) {
            workers->waitForDone();
            QCoreApplication::processEvents();
        }
    }

    QByteArray request(const QByteArray &method, const QByteArray &path, const QByteArray &body = {}) const
    {
        QByteArray head = method + ' ' + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\napikey: " + workers->anonKey() + "\r\n";
        if (!accessToken.isEmpty())
            head += "Authorization: Bearer " + accessToken + "\r\n";
        if (!body.isEmpty())
            head += "Content-Type: application/json\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\n";
        return head + "\r\n" + body;
    }
    QByteArray insert(const QByteArray &title) const
    {
        return request("POST", "/rest/v1/outreach_sequences", R"({"sequence_order":1,"message_title":")" + title + "\"}");
    }
    QByteArray largeObjectPath() const { return "/storage/v1/object/public/investor-profile-pictures/" + userId + "/large.bin"; }
    QByteArray largeObjectUpload() const
    {
        return request("POST", "/storage/v1/object/investor-profile-pictures/" + userId + "/large.bin")
                   .replace("\r\n\r\n", "\r\nContent-Length: " + QByteArray::number(LargeObjectBytes) + "\r\n\r\n")
            + QByteArray(LargeObjectBytes, 'o');
    }
    void uploadLargeObject()
    {
        RawHttpClient client(server->serverPort());
        client.send(largeObjectUpload());
        ASSERT_EQ(client.readAnswer().status, 200);
    }
    QByteArray signIn(const QByteArray &email, const QByteArray &password) const
    {
        return request("POST", "/auth/v1/token?grant_type=password", R"({"email":")" + email + R"(","password":")" + password + "\"}");
    }
    // Five wrong passwords for the account on a connection of its own: the connection's next
    // sign-ins wait their turn.
    void failSignInsUntilHeldBack(std::unique_ptr<RawHttpClient> &guesser)
    {
        guesser = std::make_unique<RawHttpClient>(server->serverPort());
        for (int i = 0; i < 5; ++i) {
            guesser->send(signIn("limits@example.com", "guess-" + QByteArray::number(i)));
            ASSERT_EQ(guesser->readAnswer().status, 400) << i;
        }
    }
    // Clients that have each sent an insert and wait for its answer.
    std::vector<std::unique_ptr<RawHttpClient>> sendInserts(int count, const QByteArray &title) const
    {
        std::vector<std::unique_ptr<RawHttpClient>> clients;
        for (int i = 0; i < count; ++i) {
            clients.push_back(std::make_unique<RawHttpClient>(server->serverPort()));
            clients.back()->send(insert(title));
        }
        return clients;
    }
    // Clients that have each sent a sign-in with a wrong password for a new address of theirs.
    std::vector<std::unique_ptr<RawHttpClient>> sendSignIns(int count, const QByteArray &prefix) const
    {
        std::vector<std::unique_ptr<RawHttpClient>> clients;
        for (int i = 0; i < count; ++i) {
            clients.push_back(std::make_unique<RawHttpClient>(server->serverPort()));
            clients.back()->send(signIn(prefix + QByteArray::number(i) + "@example.com", "a guess"));
        }
        return clients;
    }
    // Takes the database's write lock on a connection of the test's own: writes wait for it.
    bool holdWriteLock(SqliteDatabase &lock) const
    {
        return lock.open(QDir(dir.path()).filePath("backend.sqlite")) && lock.begin();
    }
    // Waits until a worker holds one request (waiting for the lock) and none waits for a worker.
    bool oneRequestWithTheWorkers() const
    {
        return QTest::qWaitFor([this] { return server->requestsInProgress() == 1 && workers->queuedCount() == 0; }, WaitMs);
    }
    qint64 rowsWritten() const
    {
        SqliteDatabase db;
        EXPECT_TRUE(db.open(QDir(dir.path()).filePath("backend.sqlite")));
        return db.scalar(QStringLiteral("SELECT count(*) FROM outreach_sequences"));
    }

    QTemporaryDir dir;
    std::unique_ptr<BackendWorkers> workers;
    std::unique_ptr<BackendHttpServer> server;
    QByteArray userId;
    QByteArray accessToken;
};

TEST_F(ConnectionLimitTest, AClientThatSendsWithoutReadingIsServedOneRequestAtATime)
{
    start(2, HttpLimits());
    uploadLargeObject();
    constexpr int Pipelined = 6;
    RawHttpClient greedy(server->serverPort());
    QByteArray requests;
    for (int i = 0; i < Pipelined; ++i)
        requests += "GET " + largeObjectPath() + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
    greedy.sendWithoutWaiting(requests);
    EXPECT_TRUE(answerWaits()) << "the client reads nothing, so an answer waits";
    settle();
    EXPECT_LE(server->unsentBytes(), LargeObjectBytes + 1024) << "the next request waits until the answer has left";
    EXPECT_LT(server->heldBytes(), LargeObjectBytes / 8) << "the answer is sent from its file, not held in memory";

    for (int i = 0; i < Pipelined; ++i) {
        const HttpAnswer answer = greedy.readAnswer();
        EXPECT_EQ(answer.status, 200) << i;
        EXPECT_EQ(answer.body.size(), LargeObjectBytes) << i;
    }
}

TEST_F(ConnectionLimitTest, WhenFullTheConnectionLongestAtItsStepMakesRoomWhateverItWaitsFor)
{
    HttpLimits limits;
    limits.maxConnections = 2;
    // A stalled answer gives way at once, without the grace a transfer whose client paused has.
    limits.makeRoomAfterMs = 0;
    start(2, limits);
    uploadLargeObject();
    const QByteArray getLarge = "GET " + largeObjectPath() + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
    struct Case
    {
        const char *label;
        // Sends what leaves the connection at a step, from a client that then stalls.
        std::function<void(RawHttpClient &)> stall;
    };
    const QList<Case> cases = {
        {"idle after its answer", [this](RawHttpClient &client) {
             client.send(request("GET", "/auth/v1/user"));
             ASSERT_EQ(client.readAnswer().status, 200);
         }},
        {"an unfinished head", [](RawHttpClient &client) { client.send("GET /auth/v1/user HTTP/1.1\r\nHo"); }},
        {"an unfinished body", [this](RawHttpClient &client) { client.send(insert("unfinished").chopped(8)); }},
        {"answers its client does not read", [this, &getLarge](RawHttpClient &client) {
             // Two answers, so that the system's buffers cannot take all of them.
             client.stopReading();
             client.sendWithoutWaiting(getLarge + getLarge);
             ASSERT_TRUE(answerStalls());
         }},
    };
    for (const Case &test : cases) {
        ASSERT_TRUE(QTest::qWaitFor([this] { return server->connectionCount() == 0; }, WaitMs)) << test.label;
        RawHttpClient stalled(server->serverPort());
        test.stall(stalled);
        settle();
        // Served after the stalled client began its step, it waits for its next request since.
        RawHttpClient later(server->serverPort());
        later.send(request("GET", "/auth/v1/user"));
        ASSERT_EQ(later.readAnswer().status, 200) << test.label;

        RawHttpClient newcomer(server->serverPort());
        newcomer.send(request("GET", "/auth/v1/user"));
        EXPECT_EQ(newcomer.readAnswer().status, 200) << test.label;
        EXPECT_TRUE(stalled.waitForClose()) << test.label << ": the stalled connection gave way";
        later.send(request("GET", "/auth/v1/user"));
        EXPECT_EQ(later.readAnswer().status, 200) << test.label << ": the connection at a later step stays";
    }
}

TEST_F(ConnectionLimitTest, ATransferThatMovesNeverMakesRoomAndAnUnfinishedHeadAlwaysDoesFirst)
{
    HttpLimits limits;
    limits.maxConnections = 2;
    limits.makeRoomAfterMs = TransfersStillMoveMs;
    start(2, limits);
    // The upload stores the object the download then reads.
    const QByteArray upload = largeObjectUpload();
    const qsizetype uploadHead = upload.indexOf("\r\n\r\n") + 4;
    constexpr qsizetype Step = 1024 * 1024;
    struct Case
    {
        const char *label;
        // What the connection does before and after the other connection is served.
        std::function<void(RawHttpClient &)> before;
        std::function<void(RawHttpClient &)> after;
        bool makesRoom;
        // What it does to finish, if it stays.
        std::function<void(RawHttpClient &)> finish;
    };
    const QList<Case> cases = {
        {"an upload still arriving", [&](RawHttpClient &client) { client.send(upload.left(uploadHead + Step)); },
         [&](RawHttpClient &client) { client.send(upload.mid(uploadHead + Step, Step)); }, false,
         [&](RawHttpClient &client) {
             client.send(upload.mid(uploadHead + 2 * Step));
             EXPECT_EQ(client.readAnswer().status, 200) << "the upload arrived whole";
         }},
        {"a download still being read",
         [this](RawHttpClient &client) {
             client.stopReading();
             client.sendWithoutWaiting("GET " + largeObjectPath() + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
             ASSERT_TRUE(answerStalls());
         },
         [](RawHttpClient &client) {
             ASSERT_TRUE(client.receive(Step));
             client.stopReading();
         },
         false,
         [](RawHttpClient &client) {
             const HttpAnswer answer = client.readAnswer();
             EXPECT_EQ(answer.status, 200);
             EXPECT_EQ(answer.body, QByteArray(LargeObjectBytes, 'o')) << "the download arrived whole";
         }},
        {"a head begun after the other was served", [](RawHttpClient &) {},
         [](RawHttpClient &client) { client.send("GET /auth/v1/user HTTP/1.1\r\nHo"); }, true, {}},
    };
    for (const Case &test : cases) {
        ASSERT_TRUE(QTest::qWaitFor([this] { return server->connectionCount() == 0; }, WaitMs)) << test.label;
        RawHttpClient connection(server->serverPort());
        ASSERT_NO_FATAL_FAILURE(test.before(connection)) << test.label;
        settle();
        RawHttpClient other(server->serverPort());
        other.send(request("GET", "/auth/v1/user"));
        ASSERT_EQ(other.readAnswer().status, 200) << test.label;
        ASSERT_NO_FATAL_FAILURE(test.after(connection)) << test.label;
        settle();

        RawHttpClient newcomer(server->serverPort());
        newcomer.send(request("GET", "/auth/v1/user"));
        EXPECT_EQ(newcomer.readAnswer().status, 200) << test.label;
        RawHttpClient &leaving = test.makesRoom ? connection : other;
        EXPECT_TRUE(leaving.waitForClose()) << test.label << ": " << (test.makesRoom ? "the head" : "the idle connection") << " gave way";
        if (test.finish)
            test.finish(connection);
    }
}

TEST_F(ConnectionLimitTest, WhenOnlyMovingTransfersAreOpenANewcomerWaitsForOneToEnd)
{
    HttpLimits limits;
    limits.maxConnections = 1;
    limits.makeRoomAfterMs = TransfersStillMoveMs;
    start(2, limits);
    const QByteArray upload = largeObjectUpload();
    const qsizetype half = upload.size() / 2;
    RawHttpClient uploader(server->serverPort());
    uploader.send(upload.left(half));
    settle();

    RawHttpClient newcomer(server->serverPort());
    newcomer.send(request("GET", "/auth/v1/user"));
    settle();
    EXPECT_FALSE(newcomer.hasReceived()) << "the newcomer is neither served nor refused while the transfer moves";
    EXPECT_TRUE(uploader.isConnected());

    uploader.send(upload.mid(half));
    EXPECT_EQ(uploader.readAnswer().status, 200);
    EXPECT_EQ(newcomer.readAnswer().status, 200) << "once the transfer ended, its connection made room";
    EXPECT_TRUE(uploader.waitForClose());
}

// Newcomers that arrive together are admitted one after the other before the server reads any
// of them: the first, admitted to the last free place, looks idle when the second needs room,
// though its request is already there.
TEST_F(ConnectionLimitTest, ANewcomerWhoseRequestIsNotReadYetNeverMakesRoomForTheNextOne)
{
    HttpLimits limits;
    limits.maxConnections = 1;
    start(2, limits);
    ASSERT_TRUE(QTest::qWaitFor([this] { return server->connectionCount() == 0; }, WaitMs));
    RawHttpClient first(server->serverPort(), request("GET", "/auth/v1/user"));
    RawHttpClient second(server->serverPort(), request("GET", "/auth/v1/user"));
    EXPECT_EQ(first.readAnswer().status, 200) << "the first newcomer is served, not cut for the second";
    const int secondStatus = second.readAnswer().status;
    EXPECT_TRUE(secondStatus == 200 || secondStatus == 503)
        << "the second is served once the first made room, or told to come back while a worker had the first: " << secondStatus;
}

TEST_F(ConnectionLimitTest, PastTheMemoryBudgetABodyWaitsRatherThanGrows)
{
    HttpLimits limits;
    limits.memoryBudgetBytes = 300 * 1024;
    start(2, limits);
    const QByteArray first = insert(QByteArray(200 * 1024, 'a'));
    const QByteArray second = insert(QByteArray(200 * 1024, 'b'));
    RawHttpClient holding(server->serverPort());
    holding.send(first.chopped(1));
    ASSERT_TRUE(QTest::qWaitFor([this] { return server->heldBytes() > 200 * 1024; }, WaitMs)) << "the first body is held in memory";
    RawHttpClient waiting(server->serverPort());
    waiting.send(second);
    EXPECT_TRUE(QTest::qWaitFor([this] { return server->waitingForRoom() == 1; }, WaitMs)) << "the second body waits for room";
    EXPECT_LE(server->heldBytes(), limits.memoryBudgetBytes);
    EXPECT_EQ(server->requestsInProgress(), 0);

    holding.send(first.right(1));
    EXPECT_EQ(holding.readAnswer().status, 201);
    EXPECT_EQ(waiting.readAnswer().status, 201) << "the second body was read once the first let its room go";
    EXPECT_EQ(rowsWritten(), 2);
    EXPECT_TRUE(QTest::qWaitFor([this] { return server->heldBytes() == 0; }, WaitMs)) << "what was held is given back";
}

TEST_F(ConnectionLimitTest, SignInsWaitInAQueueOfTheirOwnAndNeverTakeThePlacesOfReads)
{
    HttpLimits limits;
    limits.maxQueuedRequests = 2;
    limits.maxQueuedHashes = 2;
    start(1, limits);
    SqliteDatabase lock;
    ASSERT_TRUE(holdWriteLock(lock));
    RawHttpClient writer(server->serverPort());
    writer.send(insert("occupies the worker"));
    ASSERT_TRUE(oneRequestWithTheWorkers());

    const auto signIns = sendSignIns(2, "new-");
    ASSERT_TRUE(QTest::qWaitFor([this] { return workers->queuedCount() == 2; }, WaitMs));
    RawHttpClient beyond(server->serverPort());
    beyond.send(signIn("beyond@example.com", "a guess"));
    const HttpAnswer refused = beyond.readAnswer();
    EXPECT_EQ(refused.status, 503) << "the client's sign-ins beyond its bound are turned away";
    EXPECT_EQ(refused.header("Retry-After"), "1");

    std::vector<std::unique_ptr<RawHttpClient>> reads;
    for (int i = 0; i < 2; ++i) {
        reads.push_back(std::make_unique<RawHttpClient>(server->serverPort()));
        reads.back()->send(request("GET", "/rest/v1/outreach_sequences"));
    }
    EXPECT_TRUE(QTest::qWaitFor([this] { return workers->queuedOthers() == 2; }, WaitMs)) << "the reads have places of their own";

    lock.rollback();
    EXPECT_EQ(writer.readAnswer().status, 201);
    for (const auto &read : reads)
        EXPECT_EQ(read->readAnswer().status, 200);
    for (const auto &attempt : signIns)
        EXPECT_EQ(attempt->readAnswer().status, 400);
}

// Past the bound of waiting password checks, the owner's sign-in with the device proof of an
// earlier right password has a place of its own, one attempt at a time, which no guess without
// the proof can take: not a guess for the owner's address that came first on a fresh connection
// (it holds the account's place for attempts without a proof), nor one that carries the proof of
// another account. An attempt for an address no account has, a second one with the owner's proof
// and one from a connection that failed for the account are turned away as before.
TEST_F(ConnectionLimitTest, TheOwnersSignInWithItsDeviceProofHasAPlaceNoGuessTakes)
{
    HttpLimits limits;
    limits.maxQueuedHashes = 2;
    start(1, limits);
    const auto deviceProofOf = [this](const QByteArray &email, const QByteArray &password) {
        RawHttpClient client(server->serverPort());
        client.send(signIn(email, password));
        const HttpAnswer answer = client.readAnswer();
        EXPECT_EQ(answer.status, 200) << answer.body.toStdString();
        return answer.object().value("device_proof").toString().toLatin1();
    };
    const QByteArray ownersProof = deviceProofOf("limits@example.com", "secret-pass");
    ASSERT_FALSE(ownersProof.isEmpty());
    RawHttpClient other(server->serverPort());
    other.send(request("POST", "/auth/v1/signup", R"({"email":"guesser@example.com","password":"guessers-pass"})"));
    const QByteArray othersProof = other.readAnswer().object().value("device_proof").toString().toLatin1();
    ASSERT_FALSE(othersProof.isEmpty()) << "a sign-up's session comes with a proof too";
    const auto withProof = [](QByteArray bytes, const QByteArray &proof) {
        return bytes.replace("\r\n\r\n", "\r\nX-Device-Proof: " + proof + "\r\n\r\n");
    };
    RawHttpClient failed(server->serverPort());
    failed.send(signIn("limits@example.com", "a wrong guess"));
    ASSERT_EQ(failed.readAnswer().status, 400);
    SqliteDatabase lock;
    ASSERT_TRUE(holdWriteLock(lock));
    RawHttpClient writer(server->serverPort());
    writer.send(insert("occupies the worker"));
    ASSERT_TRUE(oneRequestWithTheWorkers());
    RawHttpClient guesser(server->serverPort());
    guesser.send(signIn("limits@example.com", "a guess that came first"));
    ASSERT_TRUE(QTest::qWaitFor([this] { return workers->queuedCount() == 1; }, WaitMs)) << "the guess holds the account's place";
    const auto crowd = sendSignIns(2, "crowd-");
    ASSERT_TRUE(QTest::qWaitFor([this] { return workers->queuedHashes() == 2; }, WaitMs));

    RawHttpClient owner(server->serverPort());
    owner.send(withProof(signIn("limits@example.com", "secret-pass"), ownersProof));
    EXPECT_TRUE(QTest::qWaitFor([this] { return workers->queuedCount() == 4; }, WaitMs)) << "the owner's attempt waits in its place";
    const struct {
        const char *label;
        RawHttpClient *client;
        QByteArray email;
        QByteArray proof;
    } turnedAway[] = {
        {"an address no account has", nullptr, "nobody@example.com", {}},
        {"a guess without the proof", nullptr, "limits@example.com", {}},
        {"a guess with another account's proof", nullptr, "limits@example.com", othersProof},
        {"a second attempt with the owner's proof", nullptr, "limits@example.com", ownersProof},
        {"a connection that failed for the account", &failed, "limits@example.com", {}},
    };
    for (const auto &c : turnedAway) {
        RawHttpClient fresh(server->serverPort());
        RawHttpClient &client = c.client ? *c.client : fresh;
        const QByteArray attempt = signIn(c.email, "secret-pass");
        client.send(c.proof.isEmpty() ? attempt : withProof(attempt, c.proof));
        const HttpAnswer answer = client.readAnswer();
        EXPECT_EQ(answer.status, 503) << c.label << ' ' << answer.body.toStdString();
        EXPECT_EQ(answer.header("Retry-After"), "1") << c.label;
    }
    EXPECT_EQ(workers->queuedCount(), 4);

    lock.rollback();
    EXPECT_EQ(writer.readAnswer().status, 201);
    EXPECT_EQ(owner.readAnswer().status, 200);
    EXPECT_EQ(guesser.readAnswer().status, 400);
    for (const auto &attempt : crowd)
        EXPECT_EQ(attempt->readAnswer().status, 400);
}

// Sign-ups are bounded: on one connection and among all connections by budgets that refill one at
// a time (the fixture's own sign-up took one of all); beyond, 429 with Retry-After. A sign-up that
// makes no account counts nothing.
TEST_F(ConnectionLimitTest, SignUpsFromOneClientAndFromAllAreBounded)
{
    HttpLimits limits;
    limits.signUpsPerConnection = 2;
    limits.signUpConnectionRefillMs = 60 * 1000;
    limits.signUpBudget = 5;
    limits.signUpRefillMs = 60 * 1000;
    start(2, limits);
    const auto signUp = [this](RawHttpClient &client, int number) {
        client.send(request("POST", "/auth/v1/signup",
                            R"({"email":"new-)" + QByteArray::number(number) + R"(@example.com","password":"a long passphrase"})"));
        return client.readAnswer();
    };
    const auto waitsUpToAMinute = [](const HttpAnswer &answer) {
        EXPECT_EQ(answer.status, 429) << answer.body.toStdString();
        const int retryAfter = answer.header("Retry-After").toInt();
        EXPECT_GT(retryAfter, 0);
        EXPECT_LE(retryAfter, 60);
    };
    RawHttpClient one(server->serverPort());
    EXPECT_EQ(signUp(one, 1).status, 200);
    EXPECT_EQ(signUp(one, 1).status, 422) << "the address is taken";
    EXPECT_EQ(signUp(one, 2).status, 200);
    waitsUpToAMinute(signUp(one, 3));
    for (int i = 4; i < 6; ++i) {
        RawHttpClient fresh(server->serverPort());
        EXPECT_EQ(signUp(fresh, i).status, 200) << i;
    }
    RawHttpClient pastBudget(server->serverPort());
    waitsUpToAMinute(signUp(pastBudget, 6));
}

TEST_F(ConnectionLimitTest, WhenEveryRequestIsWithTheWorkersANewcomerIsTurnedAway)
{
    HttpLimits limits;
    limits.maxConnections = 2;
    start(1, limits);
    SqliteDatabase lock;
    ASSERT_TRUE(holdWriteLock(lock));
    const auto writers = sendInserts(2, "waits");
    ASSERT_TRUE(QTest::qWaitFor([this] { return server->requestsInProgress() == 2; }, WaitMs));

    RawHttpClient newcomer(server->serverPort());
    newcomer.send(request("GET", "/auth/v1/user"));
    EXPECT_EQ(newcomer.readAnswer().status, 503);
    lock.rollback();
    for (const auto &writer : writers)
        EXPECT_EQ(writer->readAnswer().status, 201) << "no request in the workers' hands was dropped";
}

TEST_F(ConnectionLimitTest, WhenFullTheOldestUnfinishedHeadMakesRoom)
{
    HttpLimits limits;
    limits.maxConnections = 2;
    start(2, limits);
    ASSERT_TRUE(QTest::qWaitFor([this] { return server->connectionCount() == 0; }, WaitMs));
    RawHttpClient older(server->serverPort());
    older.send("GET /auth/v1/user HTTP/1.1\r\nHo");
    settle();
    RawHttpClient younger(server->serverPort());
    younger.send("GET /auth/v1/user HTTP/1.1\r\nHo");
    ASSERT_TRUE(QTest::qWaitFor([this] { return server->connectionCount() == 2; }, WaitMs));
    settle();

    RawHttpClient newcomer(server->serverPort());
    newcomer.send(request("GET", "/auth/v1/user"));
    EXPECT_EQ(newcomer.readAnswer().status, 200);

    EXPECT_TRUE(older.waitForClose()) << "the oldest unfinished head gave way";
    EXPECT_TRUE(younger.isConnected());
}

TEST_F(ConnectionLimitTest, RequestsWhoseClientsLeftBeforeAWorkerTookThemAreDropped)
{
    start(1, HttpLimits());
    // The one worker waits for this write lock with the first request.
    SqliteDatabase lock;
    ASSERT_TRUE(holdWriteLock(lock));
    RawHttpClient stays(server->serverPort());
    stays.send(insert("stays"));
    ASSERT_TRUE(oneRequestWithTheWorkers());

    auto leaving = sendInserts(5, "left");
    ASSERT_TRUE(QTest::qWaitFor([this] { return workers->queuedCount() == 5; }, WaitMs));
    leaving.clear();
    ASSERT_TRUE(QTest::qWaitFor([this] { return server->connectionCount() == 1; }, WaitMs));
    EXPECT_EQ(workers->queuedCount(), 0);

    lock.rollback();
    EXPECT_EQ(stays.readAnswer().status, 201);
    settle();
    EXPECT_EQ(rowsWritten(), 1) << "no request of a client that left was served";
}

TEST_F(ConnectionLimitTest, RequestsBeyondTheQueueBoundAreTurnedAwayWithRetryAfter)
{
    HttpLimits limits;
    limits.maxQueuedRequests = 2;
    start(1, limits);
    SqliteDatabase lock;
    ASSERT_TRUE(holdWriteLock(lock));
    auto admitted = sendInserts(1, "served");
    ASSERT_TRUE(oneRequestWithTheWorkers());
    for (auto &queued : sendInserts(2, "queued"))
        admitted.push_back(std::move(queued));
    ASSERT_TRUE(QTest::qWaitFor([this] { return workers->queuedCount() == 2; }, WaitMs));

    RawHttpClient beyond(server->serverPort());
    beyond.send(insert("beyond"));
    const HttpAnswer refused = beyond.readAnswer();
    EXPECT_EQ(refused.status, 503);
    EXPECT_EQ(refused.header("Retry-After"), "1");
    EXPECT_TRUE(beyond.waitForClose());

    lock.rollback();
    for (const auto &client : admitted)
        EXPECT_EQ(client->readAnswer().status, 201);
    EXPECT_EQ(rowsWritten(), 3);
}

TEST_F(ConnectionLimitTest, RequestsBeyondTheQueuesByteBoundAreTurnedAway)
{
    HttpLimits limits;
    limits.maxQueuedBytes = 1000;
    start(1, limits);
    SqliteDatabase lock;
    ASSERT_TRUE(holdWriteLock(lock));
    RawHttpClient served(server->serverPort());
    served.send(insert("served"));
    ASSERT_TRUE(oneRequestWithTheWorkers());

    RawHttpClient large(server->serverPort());
    large.send(insert(QByteArray(1500, 'l')));
    ASSERT_TRUE(QTest::qWaitFor([this] { return workers->queuedCount() == 1; }, WaitMs)) << "an empty queue takes any request";
    RawHttpClient beyond(server->serverPort());
    beyond.send(insert("beyond"));
    const HttpAnswer refused = beyond.readAnswer();
    EXPECT_EQ(refused.status, 503) << "its body would pass the queue's bytes";
    EXPECT_EQ(refused.header("Retry-After"), "1");

    lock.rollback();
    EXPECT_EQ(served.readAnswer().status, 201);
    EXPECT_EQ(large.readAnswer().status, 201);
    EXPECT_EQ(rowsWritten(), 2);
}

TEST_F(ConnectionLimitTest, AnUploadIsOnTheDiskBeforeItWaitsForTheWriteLock)
{
    start(2, HttpLimits());
    SqliteDatabase lock;
    ASSERT_TRUE(holdWriteLock(lock));
    RawHttpClient uploader(server->serverPort());
    uploader.send(largeObjectUpload());
    const QString staging = QDir(dir.path()).filePath("storage/.incoming");
    EXPECT_TRUE(QTest::qWaitFor([&staging] { return stagedBytes(staging) == LargeObjectBytes; }, WaitMs))
        << "while another writer holds the lock, the upload's bytes are already written";
    EXPECT_EQ(server->requestsInProgress(), 1);
    EXPECT_EQ(server->heldBytes(), 0) << "the body went to its file as it arrived";

    lock.rollback();
    EXPECT_EQ(uploader.readAnswer().status, 200);
    EXPECT_EQ(stagedBytes(staging), 0) << "the staged file became the object";
    EXPECT_TRUE(QDir(staging).isEmpty());
    RawHttpClient reader(server->serverPort());
    reader.send("GET " + largeObjectPath() + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
    EXPECT_EQ(reader.readAnswer().body, QByteArray(LargeObjectBytes, 'o'));
}

TEST_F(ConnectionLimitTest, SignInsAfterRepeatedFailuresWaitTheirTurnWithoutAWorker)
{
    HttpLimits limits;
    limits.signInFirstDelayMs = 60 * 60 * 1000;
    start(2, limits);
    std::unique_ptr<RawHttpClient> owner;
    ASSERT_NO_FATAL_FAILURE(failSignInsUntilHeldBack(owner));
    owner->send(signIn("limits@example.com", "secret-pass"));
    ASSERT_TRUE(QTest::qWaitFor([this] { return server->heldSignIns() == 1; }, WaitMs));
    EXPECT_EQ(server->requestsInProgress(), 0) << "the waiting attempt holds no worker";

    RawHttpClient other(server->serverPort());
    other.send(request("POST", "/auth/v1/signup", R"({"email":"other@example.com","password":"secret-pass"})"));
    EXPECT_EQ(other.readAnswer().status, 200) << "other accounts do not wait";
    EXPECT_EQ(server->heldSignIns(), 1) << "the attempt waits its turn rather than being refused";

    owner.reset();
    EXPECT_TRUE(QTest::qWaitFor([this] { return server->heldSignIns() == 0; }, WaitMs)) << "an attempt whose client left is dropped";
}

TEST_F(ConnectionLimitTest, ASignInsBodyIsReadByAWorkerNotByTheServer)
{
    HttpLimits limits;
    limits.signInFirstDelayMs = 60 * 60 * 1000;
    start(1, limits);
    std::unique_ptr<RawHttpClient> owner;
    ASSERT_NO_FATAL_FAILURE(failSignInsUntilHeldBack(owner));
    SqliteDatabase lock;
    ASSERT_TRUE(holdWriteLock(lock));
    RawHttpClient writer(server->serverPort());
    writer.send(insert("occupies the worker"));
    ASSERT_TRUE(oneRequestWithTheWorkers());

    owner->send(signIn("limits@example.com", "secret-pass"));
    ASSERT_TRUE(QTest::qWaitFor([this] { return workers->queuedCount() == 1; }, WaitMs));
    for (int i = 0; i < 12; ++i)
        QCoreApplication::processEvents();
    EXPECT_EQ(server->heldSignIns(), 0) << "the server queued the sign-in without reading whose it is";

    lock.rollback();
    EXPECT_EQ(writer.readAnswer().status, 201);
    EXPECT_TRUE(QTest::qWaitFor([this] { return server->heldSignIns() == 1; }, WaitMs))
        << "the worker read the account and handed the attempt back to wait its turn";
    EXPECT_EQ(server->requestsInProgress(), 0);
}

// A stop with requests in flight: every request the server read is served and answered, with its
// connection closed after it; a request not read whole goes unserved and its connection is closed
// without an answer, so its client may send it again; a sign-in waiting for its turn is told to
// come back; no newcomer is taken; and an answer its client does not read is given up at the bound.
TEST_F(ConnectionLimitTest, AStopAnswersWhatItReadAndTakesNoNewcomer)
{
    HttpLimits limits;
    limits.signInFirstDelayMs = TransfersStillMoveMs;
    limits.signInLongestDelayMs = TransfersStillMoveMs;
    limits.stopTimeoutMs = 200;
    start(2, limits);
    uploadLargeObject();
    RawHttpClient unread(server->serverPort());
    unread.stopReading();
    unread.send("GET " + largeObjectPath() + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
    ASSERT_TRUE(answerStalls());

    std::unique_ptr<RawHttpClient> guesser;
    ASSERT_NO_FATAL_FAILURE(failSignInsUntilHeldBack(guesser));
    guesser->send(signIn("limits@example.com", "one guess more"));
    ASSERT_TRUE(QTest::qWaitFor([this] { return server->heldSignIns() == 1; }, WaitMs));

    SqliteDatabase lock;
    ASSERT_TRUE(holdWriteLock(lock));
    const auto writers = sendInserts(2, "in flight at the stop");
    RawHttpClient unfinished(server->serverPort());
    unfinished.send("POST /rest/v1/outreach_sequences HTTP/1.1\r\nHost: 127.0.0.1\r\n");
    RawHttpClient idle(server->serverPort());
    ASSERT_TRUE(QTest::qWaitFor([this] { return server->requestsInProgress() == 2 && server->connectionCount() == 6; }, WaitMs));

    // The writes wait for the lock as the stop begins; it is let go once the stop waits for them.
    QTimer::singleShot(0, [&lock] { lock.rollback(); });
    server->drain(limits.stopTimeoutMs);

    RawHttpClient newcomer(server->serverPort());
    EXPECT_FALSE(newcomer.isConnected()) << "no connection is taken once the stop began";
    for (const auto &writer : writers) {
        const HttpAnswer answer = writer->readAnswer();
        EXPECT_EQ(answer.status, 201) << answer.body.toStdString();
        EXPECT_EQ(answer.header("Connection"), "close");
        EXPECT_TRUE(writer->waitForClose());
    }
    EXPECT_EQ(rowsWritten(), 2) << "each write read before the stop is stored once";
    const HttpAnswer turnedBack = guesser->readAnswer();
    EXPECT_EQ(turnedBack.status, 503);
    EXPECT_EQ(turnedBack.header("Retry-After"), "1");
    for (RawHttpClient *dropped : {&unfinished, &idle}) {
        EXPECT_TRUE(dropped->waitForClose());
        EXPECT_FALSE(dropped->hasReceived()) << "a request not read whole gets no answer, so it may be sent again";
    }
    EXPECT_TRUE(unread.waitForClose()) << "an answer nobody reads is given up at the bound";
    EXPECT_EQ(server->connectionCount(), 0);
}

// A stop whose writes outlast its bound: at the bound a request a worker has begun is rolled
// back and its connection closed without a byte of answer, or, when it committed first, finished
// and answered. Each request inserts rows of its own, so what each client read is checked
// against what was stored for it: answered 201 and stored whole, or unanswered and not stored.
class StopBoundTest : public ConnectionLimitTest
{
protected:
    QByteArray bulkInsert(int number, int rows) const
    {
        return request("POST", "/rest/v1/outreach_sequences", outreachStepRows("request " + QByteArray::number(number), rows));
    }
    static qint64 rowsOf(SqliteDatabase &db, int number)
    {
        return db.scalar(QStringLiteral("SELECT count(*) FROM outreach_sequences WHERE message_title LIKE ?"),
                         {QStringLiteral("request %1 %").arg(number)});
    }

    // The writes wait for the lock until the server has read them all; it is let go as the stop
    // begins, or only once the stop has passed its bound.
    void stopWithWritesInFlight(int writes, int rowsEach, bool lockOutlastsTheBound)
    {
        HttpLimits limits;
        limits.stopTimeoutMs = 300;
        start(4, limits);
        SqliteDatabase lock;
        ASSERT_TRUE(holdWriteLock(lock));
        std::vector<std::unique_ptr<RawHttpClient>> writers;
        for (int i = 0; i < writes; ++i) {
            writers.push_back(std::make_unique<RawHttpClient>(server->serverPort()));
            writers.back()->send(bulkInsert(i, rowsEach));
        }
        ASSERT_TRUE(QTest::qWaitFor([&] { return server->requestsInProgress() == writes; }, WaitMs));
        if (!lockOutlastsTheBound)
            QTimer::singleShot(0, [&lock] { lock.rollback(); });
        server->drain(limits.stopTimeoutMs);
        if (lockOutlastsTheBound)
            lock.rollback();
        workers->waitForDone();

        int answered = 0;
        for (int i = 0; i < writes; ++i) {
            const HttpAnswer answer = writers[size_t(i)]->readAnswer();
            if (answer.status != 0) {
                EXPECT_EQ(answer.status, 201) << i << ' ' << answer.body.left(300).toStdString();
                ++answered;
            } else {
                EXPECT_FALSE(writers[size_t(i)]->hasReceived()) << i << ": an answer is whole or not there at all";
            }
            EXPECT_EQ(rowsOf(lock, i), answer.status == 201 ? rowsEach : 0) << i << (answer.status ? " answered" : " unanswered");
        }
        if (lockOutlastsTheBound) {
            EXPECT_EQ(answered, 0) << "no write had the lock before the bound";
        }
    }
};

TEST_F(StopBoundTest, WritesWaitingForTheLockPastTheBoundAreRolledBackUnanswered)
{
    stopWithWritesInFlight(4, 1, true);
}

TEST_F(StopBoundTest, LargeInsertsRunningAtTheBoundAreAnsweredOrNotStored)
{
    stopWithWritesInFlight(24, 1500, false);
}

// SQLite serves one writer at a time, so writers waiting for the lock take at most half the
// workers: a read beside them is served at once, and every write is stored once the lock is free.
TEST_F(ConnectionLimitTest, WritesWaitingForTheLockLeaveWorkersToReads)
{
    start(4, HttpLimits());
    SqliteDatabase lock;
    ASSERT_TRUE(holdWriteLock(lock));
    const auto writers = sendInserts(4, "waits for the lock");
    ASSERT_TRUE(QTest::qWaitFor([this] { return server->requestsInProgress() == 4; }, WaitMs));

    RawHttpClient reader(server->serverPort());
    reader.send(request("GET", "/rest/v1/outreach_sequences"));
    EXPECT_EQ(reader.readAnswer().status, 200) << "the read did not wait for the writers";

    lock.rollback();
    for (const auto &writer : writers)
        EXPECT_EQ(writer->readAnswer().status, 201);
    EXPECT_EQ(rowsWritten(), 4);
}

// A newcomer that takes a moment before it sends is not cut to make room for the next one: the
// next waits until the first has been admitted for its grace (here longer than the test), goes
// on waiting while the first's request is with the workers (held there by the write lock, so
// that moment cannot pass unseen), and is admitted once the first, served, goes idle.
TEST_F(ConnectionLimitTest, AnAdmittedNewcomerHasAGraceBeforeItCountsAsIdle)
{
    HttpLimits limits;
    limits.maxConnections = 1;
    limits.newcomerGraceMs = TransfersStillMoveMs;
    start(1, limits);
    ASSERT_TRUE(QTest::qWaitFor([this] { return server->connectionCount() == 0; }, WaitMs));
    RawHttpClient thoughtful(server->serverPort());
    ASSERT_TRUE(QTest::qWaitFor([this] { return server->connectionCount() == 1; }, WaitMs));
    RawHttpClient next(server->serverPort());
    next.send(request("GET", "/rest/v1/outreach_sequences"));
    settle();
    EXPECT_FALSE(next.hasReceived()) << "the next one waits to be admitted";

    SqliteDatabase lock;
    ASSERT_TRUE(holdWriteLock(lock));
    thoughtful.send(insert("sent after a pause"));
    ASSERT_TRUE(oneRequestWithTheWorkers());
    for (int round = 0; round < 12; ++round)
        QCoreApplication::processEvents();
    EXPECT_FALSE(next.hasReceived()) << "the next one is not turned away while the first is served";

    lock.rollback();
    EXPECT_EQ(thoughtful.readAnswer().status, 201) << "the newcomer that waited before sending was not cut";
    EXPECT_EQ(next.readAnswer().status, 200) << "once served and idle, the first makes room";
}

// Bodies already in their files hold no memory, so they never fill the queue's byte bound: large
// uploads waiting for the write lock are all taken, where counting them turned them away once
// their whole bodies had been sent.
TEST_F(ConnectionLimitTest, BodiesInTheirFilesDoNotCountAgainstTheQueuesBytes)
{
    HttpLimits limits;
    limits.maxQueuedBytes = 1024 * 1024;
    start(1, limits);
    SqliteDatabase lock;
    ASSERT_TRUE(holdWriteLock(lock));
    RawHttpClient writer(server->serverPort());
    writer.send(insert("occupies the worker"));
    ASSERT_TRUE(oneRequestWithTheWorkers());
    constexpr int Uploads = 3;
    std::vector<std::unique_ptr<RawHttpClient>> uploads;
    for (int i = 0; i < Uploads; ++i) {
        const QByteArray body(2 * 1024 * 1024, char('a' + i));
        uploads.push_back(std::make_unique<RawHttpClient>(server->serverPort()));
        uploads.back()->send(request("POST", "/storage/v1/object/pitch-decks/" + userId + "/deck-" + QByteArray::number(i) + ".bin")
                                 .replace("\r\n\r\n", "\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\n\r\n")
                             + body);
    }
    ASSERT_TRUE(QTest::qWaitFor([this] { return workers->queuedCount() == Uploads; }, WaitMs)) << "every upload waits in the queue";
    EXPECT_EQ(workers->queuedBytes(), 0);
    lock.rollback();
    EXPECT_EQ(writer.readAnswer().status, 201);
    for (const auto &upload : uploads)
        EXPECT_EQ(upload->readAnswer().status, 200);
}
