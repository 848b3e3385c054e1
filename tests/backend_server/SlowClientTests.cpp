// The real server, as a client meets it: the dorizozo-backend tool serving a temporary folder,
// crowded by more slow clients than it keeps connections (heads or bodies that trickle in,
// answers nobody reads, sign-ins whose clients went, sign-ins kept in flight), while a
// well-behaved client goes on with its own work: one-row reads on new connections, each
// answered within a second; a 20 MB upload and a 20 MB download, each arriving whole; the
// owner's right password after attempts for the account whose clients went, or beside 100 or
// 500 sign-ins for other addresses kept in flight, with its device proof beside guessers of its
// own address, of 120 other accounts or of both, and without it beside two guessers of its own
// address, signed in within five seconds. And what the
// server holds: connections holding large bodies and connections not reading large answers grow
// it by no more than its memory budget. Every case runs against this
// build's server and, when DORIZOZO_RELEASE_BACKEND names one, against a release build's too.
#include "BackendFixture.h"
#include "HttpLimits.h"
#include "RawHttpClient.h"
#include "ServerProcess.h"
#include "SlowClientCrowd.h"
#include "SqliteDatabase.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTest>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>

namespace {

// More than the server's 128 connections, by enough that the clients it closes keep coming back.
constexpr int CrowdSize = 200;
constexpr int AbandonedSignIns = 500;
// More sign-ins in flight than the server keeps connections.
constexpr int SignInsInFlight = 130;
// Attempts for the owner's account sent and abandoned after five wrong guesses.
constexpr int AbandonedOwnerAttempts = 40;
// Sign-ins for other addresses kept in flight beside the owner's: past the 64 password checks
// that may wait, and past the connections and more.
constexpr int CrowdOfSignIns = 100;
constexpr int LargeCrowdOfSignIns = 500;
// Guessers of the owner's own address kept in flight, and accounts besides the owner's whose
// wrong passwords are kept in flight.
constexpr int GuessersOfTheOwner = 70;
constexpr int OtherAccounts = 120;
// Guessers of the owner's own address beside those of the other accounts.
constexpr int GuessersBesideOtherAccounts = 2;
constexpr int CrowdTickMs = 25;
constexpr int Reads = 10;
constexpr qint64 ReadDeadlineMs = 1000;
// The throttle's first delay (1 s) and the sign-in's own password hashing, which a sanitized
// server on two busy cores can take more than a second for. An attempt whose client went and kept
// its turn would push the owner back a whole delay each: 40 s for the 40 of the crowd.
constexpr qint64 OwnerSignInDeadlineMs = 5000;
constexpr qsizetype UnreadObjectBytes = 512 * 1024;
constexpr qsizetype LargeTransferBytes = 20 * 1024 * 1024;
// A large transfer has no deadline but this one, which only a server that stalls it reaches.
constexpr int LargeTransferWaitMs = 120000;
constexpr auto Owner = "reader@example.com";
constexpr auto OwnersPassword = "a long passphrase";

// Bytes that do not repeat at any short period, so a transfer cut or put together wrongly shows.
const QByteArray &largeContent()
{
    static const QByteArray content = [] {
        QByteArray bytes(LargeTransferBytes, Qt::Uninitialized);
        for (qsizetype i = 0; i < bytes.size(); ++i)
            bytes[i] = char((i * 7 + i / 251) & 0xff);
        return bytes;
    }();
    return content;
}

} // namespace

class SlowClientTest : public ::testing::Test
{
protected:
    // What the well-behaved client does beside a crowd.
    // The owner signs in as a new machine does, or with the device proof of the first sign-in.
    enum class Work { ReadsUploadAndDownload, OwnerSignsIn, OwnerSignsInWithTheProof };

    // Sends a request on a new connection and reads its answer.
    HttpAnswer exchange(const QByteArray &bytes, int waitMs = 20000)
    {
        RawHttpClient client(server->port);
        client.send(bytes, waitMs);
        return client.readAnswer(waitMs);
    }

    QByteArray head(const QByteArray &method, const QByteArray &path, const QByteArray &bearer = {}) const
    {
        QByteArray text = method + ' ' + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\napikey: " + server->anonKey + "\r\n";
        if (!bearer.isEmpty())
            text += "Authorization: Bearer " + bearer + "\r\n";
        return text;
    }

    QByteArray withBody(const QByteArray &method, const QByteArray &path, const QByteArray &body,
                        const QByteArray &bearer = {}) const
    {
        return head(method, path, bearer) + "Content-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body;
    }

    QByteArray signIn(const QByteArray &email, const QByteArray &password) const
    {
        return withBody("POST", "/auth/v1/token?grant_type=password", R"({"email":")" + email + R"(","password":")" + password + "\"}");
    }

    // Starts the server on the build's folder; the first start signs the well-behaved client up
    // and stores the object whose answers the crowd leaves unread, later ones sign it in.
    void startServer(const ServerBuild &build)
    {
        server.reset();
        server = std::make_unique<ServerProcess>(build.program, dataDir.path(), withoutQuarantine());
        ASSERT_TRUE(server->waitUntilListening()) << build.label;
        HttpAnswer session = exchange(signIn(Owner, OwnersPassword));
        if (session.status != 200) {
            session = exchange(withBody("POST", "/auth/v1/signup", QByteArray(R"({"email":")") + Owner + R"(","password":")" + OwnersPassword + "\"}"));
            ASSERT_EQ(session.status, 200) << session.body.toStdString();
        }
        token = session.object().value("access_token").toString().toLatin1();
        if (deviceProof.isEmpty())
            deviceProof = session.object().value("device_proof").toString().toLatin1();
        const QByteArray userId = session.object().value("user").toObject().value("id").toString().toLatin1();
        publicObject = "/storage/v1/object/public/investor-profile-pictures/" + userId + "/large.bin";
        largeObject = "/storage/v1/object/pitch-decks/" + userId + "/transfer.bin";
        const HttpAnswer stored = exchange(withBody("POST", "/storage/v1/object/investor-profile-pictures/" + userId + "/large.bin",
                                                    QByteArray(UnreadObjectBytes, 'u'), token)
                                               .replace("\r\n\r\n", "\r\nx-upsert: true\r\n\r\n"));
        ASSERT_EQ(stored.status, 200) << stored.body.toStdString();
    }

    // The milliseconds each of the well-behaved client's reads took, from connecting to its answer
    // (or the failure). Every read must be answered; one of them may miss the deadline, as a
    // loaded test machine can hold any process that long once, while a server that the crowd
    // holds up misses it again and again.
    QStringList readTimes(bool *allInTime)
    {
        QStringList times;
        bool allAnswered = true;
        int late = 0;
        for (int i = 0; i < Reads; ++i) {
            QElapsedTimer took;
            took.start();
            const HttpAnswer answer = exchange(head("GET", "/rest/v1/angel_investors?select=id,name&limit=1", token) + "\r\n",
                                               5 * ReadDeadlineMs);
            const qint64 ms = took.elapsed();
            allAnswered = allAnswered && answer.status == 200 && answer.rows().size() == 1;
            late += ms >= ReadDeadlineMs ? 1 : 0;
            times.append(answer.status == 200 ? QString::number(ms) : QStringLiteral("%1 (status %2)").arg(ms).arg(answer.status));
        }
        *allInTime = allAnswered && late <= 1;
        return times;
    }

    // How a transfer whose answer did not arrive whole ended: when, how far it came, and who closed.
    static std::string cutOff(const RawHttpClient &client, const QElapsedTimer &took)
    {
        return "after " + std::to_string(took.elapsed()) + " ms, " + std::to_string(client.unsentBytes())
               + " bytes of the request still unsent and " + std::to_string(client.pendingBytes())
               + " bytes of the answer's head and body arrived; the server "
               + (client.isConnected() ? "kept the connection open" : "closed the connection");
    }

    // A 20 MB upload, then its download, each on a client of its own: each must arrive whole
    // however long the crowd makes it take, and one cut off says how far it came.
    void uploadAndDownload(const std::string &label)
    {
        // Each request is whole before its client connects: a client that connects and then
        // sends nothing while the server is full may rightly be the one that makes room.
        const QByteArray upload = withBody("POST", largeObject, largeContent(), token).replace("\r\n\r\n", "\r\nx-upsert: true\r\n\r\n");
        const QByteArray download = head("GET", largeObject, token) + "\r\n";
        QElapsedTimer took;
        took.start();
        RawHttpClient uploader(server->port);
        uploader.send(upload, LargeTransferWaitMs);
        const HttpAnswer uploaded = uploader.readAnswer(LargeTransferWaitMs);
        EXPECT_EQ(uploaded.status, 200) << label << ": the upload "
                                        << (uploaded.status == 0 ? "was cut off " + cutOff(uploader, took)
                                                                 : "was refused: " + uploaded.body.toStdString());
        took.restart();
        RawHttpClient downloader(server->port);
        downloader.send(download, LargeTransferWaitMs);
        const HttpAnswer downloaded = downloader.readAnswer(LargeTransferWaitMs);
        if (downloaded.status != 200) {
            ADD_FAILURE() << label << ": the download "
                          << (downloaded.status == 0 ? "was cut off " + cutOff(downloader, took)
                                                     : "was refused: " + downloaded.body.toStdString());
            return;
        }
        const auto differs = std::mismatch(downloaded.body.cbegin(), downloaded.body.cend(), largeContent().cbegin(), largeContent().cend());
        EXPECT_TRUE(downloaded.body == largeContent())
            << label << ": the download's " << downloaded.body.size() << " bytes (of " << LargeTransferBytes
            << ") differ from the upload's from byte " << std::distance(downloaded.body.cbegin(), differs.first);
    }

    // Five wrong guesses, so the owner's next attempts wait their turn.
    void guessWrongFiveTimes()
    {
        for (int i = 0; i < 5; ++i)
            ASSERT_EQ(exchange(signIn(Owner, "guess-" + QByteArray::number(i))).status, 400) << i;
    }

    // Accounts besides the owner's, written into the stopped server's file as a tool would (the
    // server paces sign-ups), each with the owner's password hash; the server starts again.
    void addOtherAccounts(const ServerBuild &build)
    {
        server.reset();
        SqliteDatabase db;
        QString error;
        ASSERT_TRUE(db.open(QDir(dataDir.path()).filePath(QStringLiteral("backend.sqlite")), &error)) << error.toStdString();
        ASSERT_TRUE(db.exec(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i + 1 < %1)"
                                           " INSERT OR IGNORE INTO auth_users (id, email, password_hash, user_metadata, created_at, updated_at)"
                                           " SELECT lower(hex(randomblob(16))), 'member-' || i || '@example.com', password_hash, user_metadata,"
                                           " created_at, updated_at FROM n, auth_users WHERE email = '%2'")
                                .arg(OtherAccounts)
                                .arg(QLatin1String(Owner)),
                            &error))
            << error.toStdString();
        db.close();
        ASSERT_NO_FATAL_FAILURE(startServer(build));
    }

    void ownerSignsIn(const std::string &label, Work work)
    {
        QElapsedTimer took;
        took.start();
        QByteArray attempt = signIn(Owner, OwnersPassword);
        if (work == Work::OwnerSignsInWithTheProof)
            attempt.replace("\r\n\r\n", "\r\nX-Device-Proof: " + deviceProof + "\r\n\r\n");
        const HttpAnswer answer = exchange(attempt, 60000);
        EXPECT_EQ(answer.status, 200) << label << ": " << answer.body.toStdString();
        EXPECT_LT(took.elapsed(), OwnerSignInDeadlineMs) << label << ": the owner's right password waited";
    }

    QTemporaryDir dataDir;
    std::unique_ptr<ServerProcess> server;
    QByteArray token;
    QByteArray deviceProof;
    QByteArray publicObject;
    QByteArray largeObject;
};

TEST_F(SlowClientTest, AWellBehavedClientsWorkGoesOnWhateverSlowClientsHold)
{
    struct Case
    {
        const char *label;
        SlowClientCrowd::Shape shape;
        int count;
        // Built once the server runs and the reader has signed in.
        std::function<QByteArray()> request;
        Work work;
        // A second crowd of sign-ins kept in flight beside the first, when `alongsideCount` > 0.
        int alongsideCount = 0;
        std::function<QByteArray()> alongside;
    };
    const QList<Case> cases = {
        {"heads trickling in", SlowClientCrowd::Shape::TricklingHeads, CrowdSize,
         [this] { return head("GET", "/rest/v1/angel_investors") + "X-Padding: "; }, Work::ReadsUploadAndDownload},
        {"bodies trickling in", SlowClientCrowd::Shape::TricklingBodies, CrowdSize,
         [this] {
             return head("POST", "/rest/v1/outreach_sequences") + "Content-Type: application/json\r\nContent-Length: 1000000\r\n\r\n";
         },
         Work::ReadsUploadAndDownload},
        {"answers nobody reads", SlowClientCrowd::Shape::UnreadAnswers, CrowdSize,
         [this] { return "GET " + publicObject + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n"; }, Work::ReadsUploadAndDownload},
        // Every address a new one ({number}: the sign-in's number), so none waits for the throttle.
        {"sign-ins whose clients went", SlowClientCrowd::Shape::AbandonedSignIns, AbandonedSignIns,
         [this] { return signIn("gone-{number}@example.com", "a wrong guess"); }, Work::ReadsUploadAndDownload},
        {"sign-ins kept in flight", SlowClientCrowd::Shape::SignInsInFlight, SignInsInFlight,
         [this] { return signIn("busy-{number}@example.com", "a wrong guess"); }, Work::ReadsUploadAndDownload},
        {"attempts for the owner's account whose clients went", SlowClientCrowd::Shape::AbandonedSignIns,
         AbandonedOwnerAttempts, [this] { return signIn(Owner, "a wrong guess"); }, Work::OwnerSignsIn},
        // The owner's account exists and their connection has not failed: its place is theirs.
        {"100 sign-ins for other addresses kept in flight", SlowClientCrowd::Shape::SignInsInFlight, CrowdOfSignIns,
         [this] { return signIn("crowd-{number}@example.com", "a wrong guess"); }, Work::OwnerSignsIn},
        {"500 sign-ins for other addresses kept in flight", SlowClientCrowd::Shape::SignInsInFlight, LargeCrowdOfSignIns,
         [this] { return signIn("crowd-{number}@example.com", "a wrong guess"); }, Work::OwnerSignsIn},
        // Guessers of the owner's own address without the proof never take the place of the
        // owner's machine, nor do guessers of many accounts that exist.
        {"70 guesses of the owner's address kept in flight", SlowClientCrowd::Shape::SignInsInFlight, GuessersOfTheOwner,
         [this] { return signIn(Owner, "a wrong guess"); }, Work::OwnerSignsInWithTheProof},
        {"guesses of 120 other accounts kept in flight", SlowClientCrowd::Shape::SignInsInFlight, OtherAccounts,
         [this] { return signIn("member-{number}@example.com", "a wrong guess"); }, Work::OwnerSignsInWithTheProof},
        {"guesses of 120 other accounts and two of the owner's address kept in flight", SlowClientCrowd::Shape::SignInsInFlight,
         OtherAccounts, [this] { return signIn("member-{number}@example.com", "a wrong guess"); }, Work::OwnerSignsInWithTheProof,
         GuessersBesideOtherAccounts, [this] { return signIn(Owner, "a wrong guess"); }},
        // Without the proof the owner is one more attempt for the address: its turn comes after
        // the guesses that came before it.
        {"two guesses of the owner's address kept in flight, without the proof", SlowClientCrowd::Shape::SignInsInFlight,
         GuessersBesideOtherAccounts, [this] { return signIn(Owner, "a wrong guess"); }, Work::OwnerSignsIn},
    };
    for (const ServerBuild &build : serverBuilds()) {
        ASSERT_TRUE(QFileInfo(build.program).isExecutable()) << build.label << ": no server at " << build.program.toStdString();
        for (const Case &test : cases) {
            const std::string label = std::string(build.label) + ", " + test.label;
            ASSERT_NO_FATAL_FAILURE(startServer(build)) << label;
            if (test.work != Work::ReadsUploadAndDownload) {
                ASSERT_NO_FATAL_FAILURE(guessWrongFiveTimes()) << label;
            }
            if (test.work == Work::OwnerSignsInWithTheProof) {
                ASSERT_NO_FATAL_FAILURE(addOtherAccounts(build)) << label;
            }
            SlowClientCrowd crowd(test.shape, server->port, test.count, test.request());
            crowd.start(CrowdTickMs);
            ASSERT_TRUE(QTest::qWaitFor([&crowd] { return crowd.isInPlace(); }, 30000)) << label;
            std::unique_ptr<SlowClientCrowd> alongside;
            if (test.alongsideCount > 0) {
                alongside = std::make_unique<SlowClientCrowd>(SlowClientCrowd::Shape::SignInsInFlight, server->port,
                                                              test.alongsideCount, test.alongside());
                alongside->start(CrowdTickMs);
                ASSERT_TRUE(QTest::qWaitFor([&alongside] { return alongside->isInPlace(); }, 30000)) << label;
            }
            if (test.work != Work::ReadsUploadAndDownload) {
                ownerSignsIn(label, test.work);
                continue;
            }
            bool allInTime = false;
            const QStringList times = readTimes(&allInTime);
            EXPECT_TRUE(allInTime) << label << ": reads took " << times.join(", ").toStdString()
                                   << " ms; the crowd reconnected " << crowd.reconnects() << " times";
            uploadAndDownload(label);
        }
    }
}

TEST_F(SlowClientTest, LargeBodiesAndUnreadAnswersGrowTheServerByNoMoreThanItsMemoryBudget)
{
    constexpr int Holders = 8;
    const qint64 budget = HttpLimits().memoryBudgetBytes;
    const QDir incoming(QDir(dataDir.path()).filePath(QStringLiteral("storage/.incoming")));
    for (const ServerBuild &build : serverBuilds()) {
        ASSERT_NO_FATAL_FAILURE(startServer(build)) << build.label;
        // Once through both ways first, so that what a transfer allocates at all is in place.
        uploadAndDownload(std::string(build.label) + ", before any client holds a body or an answer");
        const qint64 before = server->residentBytes();
        ASSERT_GT(before, 0) << build.label;

        // Every body but its last byte; the server keeps what arrives in its temporary area.
        std::vector<std::unique_ptr<RawHttpClient>> holders;
        const QByteArray upload = withBody("POST", largeObject, largeContent(), token).chopped(1);
        for (int i = 0; i < Holders; ++i) {
            holders.push_back(std::make_unique<RawHttpClient>(server->port));
            holders.back()->sendWithoutWaiting(upload);
        }
        const auto spooled = [&incoming] {
            qint64 total = 0;
            for (const QFileInfo &file : incoming.entryInfoList(QDir::Files))
                total += file.size();
            return total;
        };
        EXPECT_TRUE(QTest::qWaitFor([&] { return spooled() == Holders * (LargeTransferBytes - 1); }, LargeTransferWaitMs))
            << build.label << ": the server took " << spooled() << " bytes of the bodies";
        // Answers nobody reads, begun on every connection.
        std::vector<std::unique_ptr<RawHttpClient>> stalled;
        for (int i = 0; i < Holders; ++i) {
            stalled.push_back(std::make_unique<RawHttpClient>(server->port));
            stalled.back()->stopReading();
            stalled.back()->sendWithoutWaiting(head("GET", largeObject, token) + "\r\n");
        }
        for (const auto &client : stalled)
            EXPECT_TRUE(QTest::qWaitFor([&client] { return client->hasReceived(); }, LargeTransferWaitMs)) << build.label;

        const qint64 grown = server->residentBytes() - before;
        EXPECT_LE(grown, budget) << build.label << ": the server grew by " << grown / (1024 * 1024) << " MB while "
                                 << Holders << " clients held 20 MB bodies and " << Holders << " left 20 MB answers unread";
    }
}
