// The real server, as a client meets it, when things go wrong around it: a stop (SIGTERM) with
// writes in flight, bodies larger than their endpoint takes, a full disk and a folder made
// read-only. Each case keeps what was stored, answers what it can and says why it cannot, with
// the next step. Every case runs against this build's server and, when DORIZOZO_RELEASE_BACKEND
// names one, against a release build's too; the full disk is a small tmpfs, which only root may
// mount (CI runs as root), and the read-only folder a read-only bind mount for root, whom file
// modes do not stop.
#include "BackendFixture.h"
#include "HttpLimits.h"
#include "RawHttpClient.h"
#include "ServerProcess.h"
#include "SqliteDatabase.h"
#include "support/ReadOnlyFolder.h"
#include "support/SmallDisk.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTest>

#include <unistd.h>

namespace {

constexpr auto Owner = "faults@example.com";
constexpr auto OwnersPassword = "a long passphrase";
constexpr qint64 MiB = 1024 * 1024;

bool runAsRoot() { return ::geteuid() == 0; }

} // namespace

class ServerFaultTest : public ::testing::Test
{
protected:
    HttpAnswer exchange(const QByteArray &bytes, int waitMs = 30000)
    {
        RawHttpClient client(server->port);
        client.send(bytes, waitMs);
        return client.readAnswer(waitMs);
    }

    QByteArray head(const QByteArray &method, const QByteArray &path) const
    {
        QByteArray text = method + ' ' + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\napikey: " + server->anonKey + "\r\n";
        if (!token.isEmpty())
            text += "Authorization: Bearer " + token + "\r\n";
        return text;
    }

    QByteArray withBody(const QByteArray &method, const QByteArray &path, const QByteArray &body, const QByteArray &extra = {}) const
    {
        return head(method, path) + extra + "Content-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body;
    }

    QByteArray signIn() const
    {
        return withBody("POST", "/auth/v1/token?grant_type=password",
                        QByteArray(R"({"email":")") + Owner + R"(","password":")" + OwnersPassword + "\"}", "Content-Type: application/json\r\n");
    }

    QByteArray insert(const QByteArray &title) const
    {
        return withBody("POST", "/rest/v1/outreach_sequences", R"({"sequence_order":1,"message_title":")" + title + "\"}",
                        "Content-Type: application/json\r\n");
    }

    // Four inserts sent to the server, each to wait for the write lock a test holds.
    std::vector<std::unique_ptr<RawHttpClient>> writersOnTheHeldLock(const QByteArray &title) const
    {
        std::vector<std::unique_ptr<RawHttpClient>> writers;
        for (int i = 0; i < 4; ++i) {
            writers.push_back(std::make_unique<RawHttpClient>(server->port));
            writers.back()->send(insert(title + ' ' + QByteArray::number(i)));
        }
        return writers;
    }

    QByteArray objectPath(const QByteArray &name) const { return "/storage/v1/object/pitch-decks/" + userId + '/' + name; }

    QByteArray upload(const QByteArray &name, const QByteArray &bytes, const QByteArray &type) const
    {
        return withBody("POST", objectPath(name), bytes, "Content-Type: " + type + "\r\nx-upsert: true\r\n");
    }

    // Starts the server on `folder`; the first start signs the owner up, later ones sign in.
    void startServer(const ServerBuild &build, const QString &folder)
    {
        token.clear();
        server.reset();
        server = std::make_unique<ServerProcess>(build.program, folder, withoutQuarantine());
        ASSERT_TRUE(server->waitUntilListening()) << build.label << ' ' << server->errorOutput().toStdString();
        HttpAnswer session = exchange(signIn());
        if (session.status != 200)
            session = exchange(withBody("POST", "/auth/v1/signup", QByteArray(R"({"email":")") + Owner + R"(","password":")" + OwnersPassword + "\"}",
                                        "Content-Type: application/json\r\n"));
        ASSERT_EQ(session.status, 200) << session.body.toStdString();
        token = session.object().value("access_token").toString().toLatin1();
        userId = session.object().value("user").toObject().value("id").toString().toLatin1();
    }

    void stopServer()
    {
        server->terminate();
        EXPECT_TRUE(server->waitUntilExitedCleanly()) << server->errorOutput().toStdString();
    }

    static QString message(const HttpAnswer &answer) { return answer.object().value("message").toString(); }

    std::unique_ptr<ServerProcess> server;
    QByteArray token;
    QByteArray userId;
};

// SIGTERM with writes waiting for the write lock: the server takes no newcomer, waits for the
// writes it read, answers each, and exits cleanly; a write is stored once if it was answered, and
// not at all if its connection closed unanswered (so that a client sending it again stores it once).
TEST_F(ServerFaultTest, AStopWithWritesInFlightAnswersEveryWriteItRead)
{
    for (const ServerBuild &build : serverBuilds()) {
        QTemporaryDir data;
        startServer(build, data.path());
        SqliteDatabase lock;
        ASSERT_TRUE(lock.open(QDir(data.path()).filePath("backend.sqlite")) && lock.begin());
        const std::vector<std::unique_ptr<RawHttpClient>> writers = writersOnTheHeldLock("in flight");
        RawHttpClient unfinished(server->port);
        unfinished.send(head("POST", "/rest/v1/outreach_sequences"));
        // A read beside the waiting writes is answered: the server has read what came before it.
        EXPECT_EQ(exchange(head("GET", "/rest/v1/outreach_sequences?select=id") + "\r\n").status, 200) << build.label;

        server->terminate();
        EXPECT_TRUE(QTest::qWaitFor([this] { return !RawHttpClient(server->port).isConnected(); }, 30000))
            << build.label << ": a newcomer is refused once the stop began";
        lock.rollback();
        int answered = 0;
        for (const auto &writer : writers) {
            const HttpAnswer answer = writer->readAnswer(60000);
            if (answer.status != 0) {
                EXPECT_EQ(answer.status, 201) << build.label << ' ' << answer.body.toStdString();
                EXPECT_EQ(answer.header("Connection"), "close") << build.label;
                ++answered;
            } else {
                EXPECT_FALSE(writer->hasReceived()) << build.label << ": a write is answered whole or not at all";
            }
        }
        EXPECT_TRUE(unfinished.waitForClose()) << build.label;
        EXPECT_FALSE(unfinished.hasReceived()) << build.label;
        EXPECT_TRUE(server->waitUntilExitedCleanly()) << build.label << ' ' << server->errorOutput().toStdString();
        EXPECT_EQ(answered, 4) << build.label << ": the writes sent before the read were all read";
        EXPECT_EQ(lock.scalar(QStringLiteral("SELECT count(*) FROM outreach_sequences")), answered) << build.label;
    }
}

// SIGTERM with writes that wait for the write lock past the stop's 5 s bound: at the bound each
// is rolled back and its connection closed without a byte of answer, and none is stored once the
// lock is free, so a client that sends an unanswered write again stores it once.
TEST_F(ServerFaultTest, WritesStillWaitingAtTheStopsBoundAreRolledBackUnanswered)
{
    for (const ServerBuild &build : serverBuilds()) {
        QTemporaryDir data;
        startServer(build, data.path());
        SqliteDatabase lock;
        ASSERT_TRUE(lock.open(QDir(data.path()).filePath("backend.sqlite")) && lock.begin());
        const std::vector<std::unique_ptr<RawHttpClient>> writers = writersOnTheHeldLock("past the bound");
        EXPECT_EQ(exchange(head("GET", "/rest/v1/outreach_sequences?select=id") + "\r\n").status, 200) << build.label;

        server->terminate();
        for (const auto &writer : writers)
            EXPECT_TRUE(writer->waitForClose(60000)) << build.label << ": the stop gave up the write at its bound";
        lock.rollback();
        EXPECT_TRUE(server->waitUntilExitedCleanly()) << build.label << ' ' << server->errorOutput().toStdString();
        for (const auto &writer : writers)
            EXPECT_FALSE(writer->hasReceived()) << build.label;
        EXPECT_EQ(lock.scalar(QStringLiteral("SELECT count(*) FROM outreach_sequences")), 0) << build.label << ": nothing unanswered is stored";
    }
}

// SIGTERM while committed writes' large answers (the rows each changed, 8 MB, more than the
// system's buffers take) are on their way to clients that have not taken them, beside a write
// that waits for the write lock past the stop's 5 s bound. At the bound the waiting write is closed
// unanswered and is not stored; clients that read at full speed from then on get their whole
// answers, for rows stored once; clients that read nothing until the server has gone find their
// connections closed, and the server, which waited for them no longer than its bound for
// finishing answers, exits cleanly.
TEST_F(ServerFaultTest, AnswersOnTheirWayAtTheStopsBoundAreWrittenWholeToClientsThatRead)
{
    constexpr int Writes = 4;
    constexpr int Inserts = 2;
    constexpr int RowsEachInsert = 4000;
    constexpr int RowsEach = Inserts * RowsEachInsert;
    const auto title = [](int number) { return "answer " + QByteArray::number(number); };
    const auto update = [this, &title](int number) {
        return withBody("PATCH", "/rest/v1/outreach_sequences?message_title=like." + title(number).replace(' ', "%20") + "%20*", R"({"delay_days":7})",
                        "Content-Type: application/json\r\nPrefer: return=representation\r\n");
    };
    const auto readsAtFullSpeed = [](int number) { return number % 2 == 0; };
    for (const ServerBuild &build : serverBuilds()) {
        QTemporaryDir data;
        startServer(build, data.path());
        for (int i = 0; i < Writes; ++i) {
            for (int insert = 0; insert < Inserts; ++insert) {
                const HttpAnswer inserted = exchange(withBody("POST", "/rest/v1/outreach_sequences",
                                                              outreachStepRows(title(i), RowsEachInsert), "Content-Type: application/json\r\n"));
                ASSERT_EQ(inserted.status, 201) << build.label << ' ' << inserted.body.left(300).toStdString();
            }
        }
        std::vector<std::unique_ptr<RawHttpClient>> writers;
        for (int i = 0; i < Writes; ++i) {
            writers.push_back(std::make_unique<RawHttpClient>(server->port));
            writers.back()->stopReading();
            writers.back()->send(update(i));
        }
        for (const auto &writer : writers)
            ASSERT_TRUE(QTest::qWaitFor([&writer] { return writer->hasReceived(); }, 60000))
                << build.label << ": each write committed and its answer began";
        SqliteDatabase lock;
        ASSERT_TRUE(lock.open(QDir(data.path()).filePath("backend.sqlite")) && lock.begin());
        RawHttpClient waiting(server->port);
        waiting.send(insert("waits past the bound"));
        EXPECT_EQ(exchange(head("GET", "/rest/v1/outreach_sequences?select=id&limit=1") + "\r\n").status, 200) << build.label;

        QElapsedTimer sinceTheStop;
        sinceTheStop.start();
        server->terminate();
        ASSERT_TRUE(waiting.waitForClose(60000)) << build.label << ": the stop gave up the waiting write at its bound";
        EXPECT_FALSE(waiting.hasReceived()) << build.label;
        // Counted from before the signal left, the wait can only look longer than the server's:
        // a timer that fires early shows as a bound cut short, a busy machine only as a later close.
        const qint64 stoppedAfterMs = sinceTheStop.elapsed();
        EXPECT_GE(stoppedAfterMs, HttpLimits().stopTimeoutMs) << build.label << ": the bound is never cut short";
        EXPECT_LT(stoppedAfterMs, HttpLimits().stopTimeoutMs + HttpLimits().stopFlushMs) << build.label << ": the write is given up at the bound";
        for (int i = 0; i < Writes; ++i) {
            if (readsAtFullSpeed(i))
                writers[size_t(i)]->resumeReading();
        }
        for (int i = 0; i < Writes; ++i) {
            if (!readsAtFullSpeed(i))
                continue;
            const HttpAnswer answer = writers[size_t(i)]->readAnswer(30000);
            EXPECT_EQ(answer.status, 200) << build.label << ' ' << i << ": " << writers[size_t(i)]->pendingBytes()
                                          << " bytes of the answer arrived";
            EXPECT_EQ(answer.rows().size(), RowsEach) << build.label << ' ' << i;
        }
        EXPECT_TRUE(server->waitUntilExitedCleanly()) << build.label << ' ' << server->errorOutput().toStdString();
        lock.rollback();
        for (int i = 0; i < Writes; ++i) {
            EXPECT_TRUE(writers[size_t(i)]->waitForClose()) << build.label << ' ' << i;
            EXPECT_EQ(lock.scalar(QStringLiteral("SELECT count(*) FROM outreach_sequences WHERE message_title LIKE ? AND delay_days = 7"),
                                  {QString::fromLatin1(title(i)) + QStringLiteral(" %")}),
                      RowsEach)
                << build.label << ' ' << i << ": a committed write is stored, whole";
        }
        EXPECT_EQ(lock.scalar(QStringLiteral("SELECT count(*) FROM outreach_sequences WHERE message_title = 'waits past the bound'")), 0)
            << build.label << ": nothing unanswered is stored";
    }
}

// A body declared larger than its endpoint takes is refused from its head, before a byte of it
// is read, so clients announcing 30 MB each cost the server nothing; a chunked one is refused
// once it passes the cap; a body within the cap is served.
TEST_F(ServerFaultTest, BodiesOverTheirEndpointsCapAreJudgedFromTheHead)
{
    for (const ServerBuild &build : serverBuilds()) {
        QTemporaryDir data;
        startServer(build, data.path());
        const struct {
            const char *label;
            QByteArray path;
            qint64 declared;
        } heads[] = {
            {"table insert", "/rest/v1/outreach_sequences", 30 * MiB},
            {"remote procedure", "/rest/v1/rpc/increment_daily_researched_count", 6 * MiB},
            {"sign-up", "/auth/v1/signup", 2 * MiB},
            {"upload", objectPath("huge.bin"), 50 * MiB + 1},
        };
        for (const auto &c : heads) {
            RawHttpClient client(server->port);
            client.send(head("POST", c.path) + "Content-Type: application/json\r\nContent-Length: " + QByteArray::number(c.declared) + "\r\n\r\n");
            EXPECT_EQ(client.readAnswer().status, 413) << build.label << ' ' << c.label << ": answered with no byte of the body sent";
        }

        // A chunked body passing its cap is refused in its endpoint's own shape and code.
        const struct {
            const char *label;
            QByteArray path;
            const char *codeField;
            const char *code;
        } chunkedBodies[] = {
            {"table insert", "/rest/v1/outreach_sequences", "code", "PGRST413"},
            {"sign-up", "/auth/v1/signup", "error_code", "request_too_large"},
        };
        const QByteArray chunk = QByteArray::number(MiB, 16) + "\r\n" + QByteArray(MiB, ' ') + "\r\n";
        for (const auto &c : chunkedBodies) {
            RawHttpClient chunked(server->port);
            chunked.send(head("POST", c.path) + "Content-Type: application/json\r\nTransfer-Encoding: chunked\r\n\r\n");
            for (int i = 0; i < 6 && chunked.isConnected() && !chunked.hasReceived(); ++i)
                chunked.send(chunk);
            const HttpAnswer refused = chunked.readAnswer();
            EXPECT_EQ(refused.status, 413) << build.label << ' ' << c.label << ": a chunked body passing the cap";
            EXPECT_EQ(refused.object().value(c.codeField).toString().toStdString(), c.code) << build.label << ' ' << c.label << ' ' << refused.body.toStdString();
        }

        const QByteArray withinCap = R"({"sequence_order":1,"message_title":")" + QByteArray(4 * MiB, 'w') + "\"}";
        EXPECT_EQ(exchange(withBody("POST", "/rest/v1/outreach_sequences", withinCap, "Content-Type: application/json\r\n")).status, 201)
            << build.label;

        const qint64 before = server->residentBytes();
        std::vector<std::unique_ptr<RawHttpClient>> announcers;
        for (int i = 0; i < 50; ++i) {
            announcers.push_back(std::make_unique<RawHttpClient>(server->port));
            announcers.back()->send(head("POST", "/rest/v1/outreach_sequences") + "Content-Type: application/json\r\nContent-Length: "
                                    + QByteArray::number(30 * MiB) + "\r\n\r\n" + QByteArray(MiB, ' '));
        }
        for (const auto &announcer : announcers)
            EXPECT_EQ(announcer->readAnswer().status, 413) << build.label;
        EXPECT_LT(server->residentBytes() - before, 32 * MiB) << build.label << ": fifty 30 MB bodies were never read";
    }
}

// On a full disk the server keeps what it stored and serves it, answers a read larger than it
// holds in memory from memory, and refuses writes with the full disk's sentence and its next
// step (uploads read to the end, not reset); it does not start on a full disk, and once there is
// room again everything stored is there and nothing refused is.
TEST_F(ServerFaultTest, OnAFullDiskWhatWasStoredStaysAndEachRefusalSaysWhy)
{
    if (!runAsRoot())
        GTEST_SKIP() << "a full disk is a small tmpfs, which only root may mount (CI runs as root)";
    for (const ServerBuild &build : serverBuilds()) {
        QTemporaryDir mountPoint;
        SmallDisk disk(mountPoint.path(), 96 * MiB);
        ASSERT_TRUE(disk.mounted());
        const QString folder = QDir(mountPoint.path()).filePath("data");
        startServer(build, folder);
        const QByteArray deck = QByteArray("%PDF-1.4 ").repeated(10000);
        ASSERT_EQ(exchange(upload("deck.pdf", deck, "application/pdf")).status, 200) << build.label;
        disk.fill();

        const HttpAnswer read = exchange(head("GET", "/rest/v1/angel_investors?select=*&limit=1000") + "\r\n");
        EXPECT_EQ(read.status, 200) << build.label << ' ' << read.body.left(300).toStdString();
        EXPECT_EQ(read.rows().size(), 1000) << build.label << ": a read of more than 256 KB is held in memory";
        const HttpAnswer download = exchange(head("GET", objectPath("deck.pdf")) + "\r\n");
        EXPECT_EQ(download.status, 200) << build.label;
        EXPECT_EQ(download.body, deck) << build.label;

        // Whether a body is refused while it arrives (kept in a file) or by the write that
        // serves it, one full disk has one code, in the endpoint's shape.
        const struct {
            const char *label;
            QByteArray request;
            const char *codeField;
        } writes[] = {
            {"an upload larger than memory holds", upload("large.bin", QByteArray(2 * MiB, 'l'), "application/octet-stream"), "error"},
            {"a small upload", upload("small.txt", "small", "text/plain"), "error"},
            {"an insert larger than memory holds", insert(QByteArray(3 * MiB, 'i')), "code"},
        };
        const QString fullDisk = QStringLiteral("The disk that holds the server's data is full");
        for (const auto &c : writes) {
            const HttpAnswer refused = exchange(c.request);
            EXPECT_EQ(refused.status, 507) << build.label << ' ' << c.label << ' ' << refused.body.toStdString();
            EXPECT_EQ(refused.object().value(c.codeField).toString().toStdString(), "disk_full") << build.label << ' ' << c.label << ' ' << refused.body.toStdString();
            EXPECT_TRUE(message(refused).startsWith(fullDisk)) << build.label << ' ' << c.label << ' ' << refused.body.toStdString();
            EXPECT_TRUE(message(refused).contains(QStringLiteral("Free some space"))) << build.label << ' ' << c.label;
        }
        // The database's own files may still have room for smaller writes: ever smaller ones go
        // on until the disk refuses the smallest, and then a sign-in, which writes its session,
        // is refused alike.
        HttpAnswer small;
        for (const qsizetype size : {64 * 1024, 4 * 1024, 16}) {
            for (int i = 0; i < 1000 && (small = exchange(insert(QByteArray(size, 'f')))).status == 201; ++i) {
            }
        }
        ASSERT_EQ(small.status, 507) << build.label << ": small writes until the disk refused one " << small.body.toStdString();
        EXPECT_EQ(small.object().value("code").toString().toStdString(), "disk_full") << build.label;
        const HttpAnswer signedIn = exchange(signIn());
        EXPECT_EQ(signedIn.status, 507) << build.label << ' ' << signedIn.body.toStdString();
        EXPECT_EQ(signedIn.object().value("error_code").toString().toStdString(), "disk_full") << build.label;
        EXPECT_TRUE(signedIn.object().value("msg").toString().startsWith(fullDisk)) << build.label << ' ' << signedIn.body.toStdString();

        stopServer();
        // Closing the database gave back its log's room.
        disk.fill();
        ServerProcess refused(build.program, folder);
        EXPECT_FALSE(refused.waitUntilListening()) << build.label;
        EXPECT_TRUE(refused.errorOutput().contains("is full")) << build.label << ' ' << refused.errorOutput().toStdString();

        disk.free();
        startServer(build, folder);
        EXPECT_EQ(exchange(head("GET", objectPath("deck.pdf")) + "\r\n").body, deck) << build.label;
        for (const char *name : {"large.bin", "small.txt"})
            EXPECT_NE(exchange(head("GET", objectPath(name)) + "\r\n").status, 200) << build.label << ' ' << name;
        server.reset();
    }
}

// A folder made read-only under uploads: an upload that cannot put its file in place is told so,
// with the next step, and its row goes back to what it was, so the old bytes are served under
// their own type and size, the failed upload never shows up once the folder is writable again,
// and the next start runs whatever the folder is.
TEST_F(ServerFaultTest, AFolderMadeReadOnlyKeepsTheStoredObjectsAsTheyWere)
{
    for (const ServerBuild &build : serverBuilds()) {
        QTemporaryDir data;
        startServer(build, data.path());
        const QByteArray first = "the first version";
        ASSERT_EQ(exchange(upload("notes.txt", first, "text/plain")).status, 200) << build.label;
        ReadOnlyFolder readOnly(QDir(data.path()).filePath("storage/pitch-decks/" + QString::fromLatin1(userId)));
        ASSERT_TRUE(readOnly.made()) << build.label;

        const QString sentence = QStringLiteral("The server may not change the folder that holds its data");
        for (const QByteArray &name : {QByteArray("notes.txt"), QByteArray("new.bin")}) {
            const HttpAnswer refused = exchange(upload(name, QByteArray(300 * 1024, 'n'), "application/octet-stream"));
            EXPECT_EQ(refused.status, 503) << build.label << ' ' << name.toStdString() << ' ' << refused.body.toStdString();
            EXPECT_TRUE(message(refused).startsWith(sentence)) << build.label << ' ' << refused.body.toStdString();
        }
        const auto expectAsBefore = [&](const char *when) {
            const HttpAnswer kept = exchange(head("GET", objectPath("notes.txt")) + "\r\n");
            EXPECT_EQ(kept.status, 200) << build.label << ' ' << when;
            EXPECT_EQ(kept.body, first) << build.label << ' ' << when;
            EXPECT_EQ(kept.header("Content-Type"), "text/plain") << build.label << ' ' << when;
            EXPECT_EQ(exchange(head("GET", objectPath("new.bin")) + "\r\n").status, 404) << build.label << ' ' << when;
        };
        expectAsBefore("while read-only");
        stopServer();
        startServer(build, data.path());
        expectAsBefore("after a start on the read-only folder");
        readOnly.writable();
        expectAsBefore("once writable again");
        server.reset();
    }
}
