// The HTTP server under clients that break the rules: bodies over the cap in every framing,
// heads too large or never finished, requests that name nothing or carry no key, idle and
// excess connections. The server refuses each before reading what it would not use, and goes
// on answering everyone else.
#include "BackendFixture.h"
#include "BackendHttpServer.h"
#include "BackendWorkers.h"
#include "HttpRequestReader.h"
#include "RawHttpClient.h"
#include "TableCatalogue.h"

#include <QElapsedTimer>
#include <QTest>

#include <ctime>

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

namespace {

constexpr qint64 SmallBodyCap = 64 * 1024;

} // namespace

class HttpFramingTest : public BackendFixture
{
protected:
    void SetUp() override
    {
        BackendFixture::SetUp();
        restartWith(smallLimits());
        user = signUp(QStringLiteral("framing@example.com"));
    }

    // Small sizes and few connections; time-outs long enough that only a test that shortens
    // them sees one.
    static HttpLimits smallLimits()
    {
        HttpLimits limits;
        limits.maxBodyBytes = SmallBodyCap;
        limits.maxHeadBytes = 8 * 1024;
        limits.maxConnections = 4;
        return limits;
    }

    QByteArray keyHeader() const { return "apikey: " + m_backend.anonKey().toLatin1() + "\r\n"; }
    QByteArray userHeaders() const
    {
        return keyHeader() + "Authorization: Bearer " + user.accessToken.toLatin1() + "\r\n";
    }
    QByteArray readRequest(const QByteArray &lineEnd = "\r\n") const
    {
        QByteArray head = "GET /auth/v1/user HTTP/1.1\r\nHost: 127.0.0.1\r\n" + userHeaders() + "\r\n";
        return head.replace("\r\n", lineEnd);
    }

    TestUser user;
};

TEST_F(HttpFramingTest, BodiesOverTheCapAreRefusedInEveryFraming)
{
    const QByteArray insert = "POST /rest/v1/matched_investors HTTP/1.1\r\nHost: 127.0.0.1\r\n" + userHeaders();
    const QByteArray chunk = QByteArray::number(SmallBodyCap / 2, 16) + "\r\n" + QByteArray(SmallBodyCap / 2, 'x') + "\r\n";
    const QList<QPair<const char *, QByteArray>> cases = {
        {"declared length", insert + "Content-Length: " + QByteArray::number(SmallBodyCap + 1) + "\r\n\r\n"},
        {"chunked", insert + "Transfer-Encoding: chunked\r\n\r\n" + chunk + chunk + chunk},
        {"one huge chunk", insert + "Transfer-Encoding: chunked\r\n\r\nfffffffffff\r\n"},
        {"bare line ends", QByteArray(insert + "Content-Length: 999999999\r\n\r\n").replace("\r\n", "\n")},
    };
    for (const auto &[label, bytes] : cases) {
        RawHttpClient client(m_backend.port());
        client.send(bytes);
        EXPECT_EQ(client.readAnswer().status, 413) << label;
        EXPECT_TRUE(client.waitForClose()) << label;
    }
    RawHttpClient headers(m_backend.port());
    headers.send("GET /auth/v1/user HTTP/1.1\r\nX-Filler: " + QByteArray(16 * 1024, 'y') + "\r\n");
    EXPECT_EQ(headers.readAnswer().status, 431);
    EXPECT_TRUE(headers.waitForClose());
}

TEST_F(HttpFramingTest, UnknownRoutesAndMissingKeysAreRefusedBeforeTheBody)
{
    // Within the cap, so only the route or the key can refuse it; the body is never sent.
    const QByteArray body = "Content-Length: 60000\r\n\r\n";
    const QList<QPair<QByteArray, int>> cases = {
        {"POST /nowhere HTTP/1.1\r\n" + body, 404},
        {"POST /rest/v1/matched_investors HTTP/1.1\r\n" + body, 401},
        {"POST /rest/v1/matched_investors HTTP/1.1\r\napikey: forged\r\n" + body, 401},
        {"POST /auth/v1/elsewhere HTTP/1.1\r\n" + keyHeader() + body, 404},
        {"POST /storage/v1/object/pitch-decks/a/b HTTP/1.1\r\n" + body, 401},
        {"post /auth/v1/signup HTTP/1.1\r\n" + keyHeader() + body, 501},
        {"POST /auth/v1/signup HTTP/1.1\r\nTransfer-Encoding: chunked\r\n" + body, 400},
    };
    for (const auto &[head, status] : cases) {
        RawHttpClient client(m_backend.port());
        // Only the head is sent: the answer must come without the body.
        client.send(head);
        EXPECT_EQ(client.readAnswer().status, status) << head.left(40).toStdString();
        EXPECT_TRUE(client.waitForClose()) << head.left(40).toStdString();
    }
}

TEST_F(HttpFramingTest, ChunkedAndBareLineEndRequestsWithinTheCapAreServed)
{
    RawHttpClient client(m_backend.port());
    client.send(readRequest("\n"));
    const HttpAnswer bare = client.readAnswer();
    EXPECT_EQ(bare.status, 200) << bare.body.toStdString();
    EXPECT_EQ(bare.header("X-Content-Type-Options"), "nosniff");

    const QByteArray form = R"({"email":"chunked@example.com","password":"chunked-pass"})";
    client.send("POST /auth/v1/signup HTTP/1.1\r\nHost: 127.0.0.1\r\n" + keyHeader()
                + "Content-Type: application/json\r\nTransfer-Encoding: chunked\r\n\r\n5\r\n" + form.left(5) + "\r\n"
                + QByteArray::number(form.size() - 5, 16) + ";ext=1\r\n" + form.mid(5) + "\r\n0\r\n\r\n");
    const HttpAnswer chunked = client.readAnswer();
    EXPECT_EQ(chunked.status, 200) << chunked.body.toStdString();
    EXPECT_EQ(chunked.object().value("user").toObject().value("email").toString(), "chunked@example.com");
    EXPECT_TRUE(client.isConnected()) << "a kept-alive connection stays open between requests";
}

TEST_F(HttpFramingTest, IdleAndUnfinishedConnectionsAreClosed)
{
    HttpLimits limits = smallLimits();
    limits.idleTimeoutMs = 200;
    limits.headTimeoutMs = 200;
    limits.bodyTimeoutMs = 200;
    restartWith(limits);
    RawHttpClient idle(m_backend.port());
    EXPECT_TRUE(idle.waitForClose()) << "a connection that sends nothing is closed";

    RawHttpClient kept(m_backend.port());
    kept.send(readRequest());
    EXPECT_EQ(kept.readAnswer().status, 200);
    EXPECT_TRUE(kept.waitForClose()) << "a kept-alive connection is closed once idle";

    RawHttpClient slow(m_backend.port());
    slow.send("GET /auth/v1/user HTTP/1.1\r\nHost: 127.0.0.1\r\n");
    EXPECT_EQ(slow.readAnswer().status, 408);
    EXPECT_TRUE(slow.waitForClose());

    RawHttpClient stalled(m_backend.port());
    stalled.send("POST /auth/v1/signup HTTP/1.1\r\n" + keyHeader() + "Content-Length: 100\r\n\r\n{\"email\":");
    EXPECT_EQ(stalled.readAnswer().status, 408);
    EXPECT_TRUE(stalled.waitForClose());
}

TEST_F(HttpFramingTest, CloseAndHttp10EndTheConnectionAfterTheAnswer)
{
    const QList<QPair<const char *, QByteArray>> cases = {
        {"Connection: close", QByteArray(readRequest()).replace("Host:", "Connection: close\r\nHost:")},
        {"HTTP/1.0", QByteArray(readRequest()).replace("HTTP/1.1", "HTTP/1.0")},
    };
    for (const auto &[label, request] : cases) {
        RawHttpClient client(m_backend.port());
        client.send(request);
        const HttpAnswer answer = client.readAnswer();
        EXPECT_EQ(answer.status, 200) << label;
        EXPECT_EQ(answer.header("Connection"), "close") << label;
        EXPECT_TRUE(client.waitForClose()) << label;
    }
    RawHttpClient pipelined(m_backend.port());
    pipelined.send(readRequest() + readRequest());
    EXPECT_EQ(pipelined.readAnswer().status, 200);
    EXPECT_EQ(pipelined.readAnswer().status, 200);
}

TEST_F(HttpFramingTest, ConnectionsBeyondTheCapMakeRoom)
{
    // Four idle connections fill the cap; a new client takes the place of the longest idle one,
    // and so do four clients in the middle of a request.
    std::vector<std::unique_ptr<RawHttpClient>> idle;
    for (int i = 0; i < 4; ++i)
        idle.push_back(std::make_unique<RawHttpClient>(m_backend.port()));
    RawHttpClient newcomer(m_backend.port());
    newcomer.send(readRequest());
    EXPECT_EQ(newcomer.readAnswer().status, 200);

    std::vector<std::unique_ptr<RawHttpClient>> unfinished;
    for (int i = 0; i < 4; ++i) {
        unfinished.push_back(std::make_unique<RawHttpClient>(m_backend.port()));
        unfinished.back()->send("POST /auth/v1/signup HTTP/1.1\r\n" + keyHeader() + "Expect: 100-continue\r\nContent-Length: 50\r\n\r\n");
        ASSERT_EQ(unfinished.back()->readAnswer().status, 100);
    }
    RawHttpClient later(m_backend.port());
    later.send(readRequest());
    EXPECT_EQ(later.readAnswer().status, 200);
}

// The reader on its own: repeated header lines are one list, in the order sent, however many a
// server allows.
TEST(HttpRequestReaderTest, RepeatedHeaderLinesJoinInOrder)
{
    HttpLimits limits;
    limits.maxHeaderLines = 10000;
    QTemporaryDir spool;
    const HttpRequestReader::BodyStore store{std::make_shared<MemoryBudget>(limits.memoryBudgetBytes), spool.path()};
    const QList<QPair<const char *, QByteArray>> cases = {
        {"thousands of repeats", "X-Tag: t\r\n"},
        {"repeats with bare line ends", "X-Tag: t\n"},
    };
    for (const auto &[label, line] : cases) {
        QByteArray head = "GET / HTTP/1.1\r\nX-Tag: first\r\n" + line.repeated(5000) + "X-Tag: last\r\n\r\n";
        HttpRequestReader reader(limits, store);
        reader.read(head);
        ASSERT_EQ(reader.state(), HttpRequestReader::State::HeadRead) << label << ' ' << reader.failure().toStdString();
        const QList<QByteArray> values = reader.request().header("x-tag").split(',');
        ASSERT_EQ(values.size(), 5002) << label;
        EXPECT_EQ(values.first(), "first") << label;
        EXPECT_EQ(values.last().trimmed(), "last") << label;
    }
    QByteArray conflicting = "POST / HTTP/1.1\r\nContent-Length: 1\r\nContent-Length: 1\r\nContent-Length: 2\r\n\r\n";
    HttpRequestReader reader(limits, store);
    reader.read(conflicting);
    EXPECT_EQ(reader.state(), HttpRequestReader::State::Failed);
    EXPECT_EQ(reader.failureStatus(), 400);
}

// A head of thousands of repeats of one short line, as large as a head may be, costs no more
// than a head of as many bytes of distinct lines (each of which the server keeps), so repeating
// a header cannot make the server's thread spend longer on a head than any other head would.
TEST(HttpRequestReaderTest, RepeatedHeaderLinesCostNoMoreThanDistinctOnes)
{
    HttpLimits limits;
    limits.maxHeaderLines = 20000;
    QTemporaryDir spool;
    const HttpRequestReader::BodyStore store{std::make_shared<MemoryBudget>(limits.memoryBudgetBytes), spool.path()};
    const QByteArray requestLine = "GET /rest/v1/angel_investors HTTP/1.1\r\n";
    const QByteArray repeated = requestLine + QByteArray("a: t\r\n").repeated(10800);
    QByteArray distinct = requestLine;
    for (int i = 0; distinct.size() < repeated.size(); ++i)
        distinct += "x" + QByteArray::number(i) + ": t\r\n";
    ASSERT_LE(qMax(repeated.size(), distinct.size()) + 2, limits.maxHeadBytes);
    // The quickest of several reads of each, in this thread's processor time: what the work
    // costs, without the time a busy machine gives other processes in the middle of a read.
    const auto threadCpuNsecs = [] {
        timespec spent{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &spent);
        return qint64(spent.tv_sec) * 1000 * 1000 * 1000 + spent.tv_nsec;
    };
    const auto quickestRead = [&](const QByteArray &head) {
        qint64 quickest = std::numeric_limits<qint64>::max();
        for (int round = 0; round < 7; ++round) {
            QByteArray bytes = head + "\r\n";
            HttpRequestReader reader(limits, store);
            const qint64 start = threadCpuNsecs();
            reader.read(bytes);
            quickest = qMin(quickest, threadCpuNsecs() - start);
            EXPECT_EQ(reader.state(), HttpRequestReader::State::HeadRead) << reader.failure().toStdString();
        }
        return quickest;
    };
    const qint64 distinctNsecs = quickestRead(distinct);
    const qint64 repeatedNsecs = quickestRead(repeated);
    EXPECT_LE(repeatedNsecs, distinctNsecs) << "10,800 repeated lines took " << repeatedNsecs / 1000 << " µs, "
                                            << distinct.count('\n') - 1 << " distinct ones " << distinctNsecs / 1000 << " µs";
}

// A head of more header lines than allowed is refused before any line is parsed, however its
// lines end and however it arrives (at once, or a byte at a time, where the search for the
// empty line looks at each line's end more than once); the most allowed still pass.
TEST(HttpRequestReaderTest, AHeadOfTooManyLinesIsRefused)
{
    const HttpLimits limits;
    QTemporaryDir spool;
    const HttpRequestReader::BodyStore store{std::make_shared<MemoryBudget>(limits.memoryBudgetBytes), spool.path()};
    const auto head = [](int lines, const QByteArray &lineEnd) {
        QByteArray text = "GET /rest/v1/angel_investors HTTP/1.1" + lineEnd;
        for (int i = 0; i < lines; ++i)
            text += "x" + QByteArray::number(i) + ": t" + lineEnd;
        return text + lineEnd;
    };
    const struct {
        const char *label;
        int lines;
        QByteArray lineEnd;
        bool byteAtATime;
        HttpRequestReader::State state;
    } cases[] = {
        {"as many as allowed", limits.maxHeaderLines, "\r\n", false, HttpRequestReader::State::HeadRead},
        {"as many as allowed, a byte at a time", limits.maxHeaderLines, "\r\n", true, HttpRequestReader::State::HeadRead},
        {"as many as allowed, bare line ends, a byte at a time", limits.maxHeaderLines, "\n", true, HttpRequestReader::State::HeadRead},
        {"one more", limits.maxHeaderLines + 1, "\r\n", false, HttpRequestReader::State::Failed},
        {"one more, a byte at a time", limits.maxHeaderLines + 1, "\n", true, HttpRequestReader::State::Failed},
        {"5,200 distinct lines", 5200, "\r\n", false, HttpRequestReader::State::Failed},
    };
    for (const auto &c : cases) {
        const QByteArray bytes = head(c.lines, c.lineEnd);
        HttpRequestReader reader(limits, store);
        QByteArray incoming;
        for (qsizetype at = 0; at < bytes.size() && reader.state() == HttpRequestReader::State::Head;) {
            const qsizetype step = c.byteAtATime ? 1 : bytes.size();
            incoming += bytes.mid(at, step);
            at += step;
            reader.read(incoming);
        }
        EXPECT_EQ(reader.state(), c.state) << c.label << ' ' << reader.failure().toStdString();
        if (c.state == HttpRequestReader::State::Failed) {
            EXPECT_EQ(reader.failureStatus(), 431) << c.label;
        }
    }
}

namespace {

// Lowers this process's descriptor limit so that no new descriptor can be opened, and puts the
// old limit back when it goes.
class DescriptorsExhausted
{
public:
    DescriptorsExhausted()
    {
        getrlimit(RLIMIT_NOFILE, &m_saved);
        const int lowestFree = fcntl(0, F_DUPFD, 0);
        close(lowestFree);
        rlimit lowered = m_saved;
        lowered.rlim_cur = static_cast<rlim_t>(lowestFree);
        setrlimit(RLIMIT_NOFILE, &lowered);
    }
    ~DescriptorsExhausted() { setrlimit(RLIMIT_NOFILE, &m_saved); }
    DescriptorsExhausted(const DescriptorsExhausted &) = delete;
    DescriptorsExhausted &operator=(const DescriptorsExhausted &) = delete;

private:
    rlimit m_saved{};
};

} // namespace

// A server on this thread (the embedded one has a thread of its own), so the test sees each
// failed accept as it happens.
TEST(HttpServerDescriptorsTest, OutOfDescriptorsTheServerBacksOffAndAcceptsOnceSomeAreFree)
{
    QTemporaryDir dir;
    BackendWorkers workers(dir.path(), TableCatalogue::builtIn());
    QString error;
    ASSERT_TRUE(workers.open(1, &error)) << error.toStdString();
    BackendHttpServer server(workers, HttpLimits());
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost, 0));
    int failedAccepts = 0;
    QObject::connect(&server, &QTcpServer::acceptError, [&failedAccepts] { ++failedAccepts; });

    // The kernel completes the connection; the server's accept then has no descriptor to take.
    QTcpSocket client;
    client.connectToHost(QHostAddress::LocalHost, server.serverPort());
    ASSERT_TRUE(client.waitForConnected(5000));
    {
        const DescriptorsExhausted exhausted;
        QElapsedTimer watched;
        watched.start();
        while (watched.elapsed() < 100)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        // Retrying at every wake-up would fail thousands of times in this tenth of a second.
        EXPECT_GE(failedAccepts, 1);
        EXPECT_LE(failedAccepts, 6);
        EXPECT_EQ(server.connectionCount(), 0);
    }
    EXPECT_TRUE(QTest::qWaitFor([&server] { return server.connectionCount() == 1; }, 30000));
}
