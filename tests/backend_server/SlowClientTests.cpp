// The real server, as a client meets it: the dorizozo-backend tool serving a temporary folder,
// crowded by more slow clients than it keeps connections (heads or bodies that trickle in,
// answers nobody reads, sign-ins whose clients went), while a well-behaved client reads one row
// again and again on new connections: every read is answered within a second. The table runs
// against this build's server and, when DORIZOZO_RELEASE_BACKEND names one, against a release
// build's too (a sanitized server is slower and hides timing faults).
#include "BackendFixture.h"
#include "RawHttpClient.h"
#include "SlowClientCrowd.h"
#include "support/TestPaths.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>

#include <functional>

namespace {

// More than the server's 128 connections, by enough that the clients it closes keep coming back.
constexpr int CrowdSize = 200;
constexpr int AbandonedSignIns = 500;
constexpr int CrowdTickMs = 25;
constexpr int Reads = 10;
constexpr qint64 ReadDeadlineMs = 1000;
constexpr qsizetype UnreadObjectBytes = 512 * 1024;

// A dorizozo-backend serving a temporary folder on a free port; stopped when it goes.
class ServerProcess
{
public:
    explicit ServerProcess(const QString &program)
    {
        m_process.setProcessChannelMode(QProcess::SeparateChannels);
        m_process.start(program, {QStringLiteral("serve"), QStringLiteral("--data"), m_dir.path()});
    }
    ~ServerProcess()
    {
        m_process.kill();
        m_process.waitForFinished(10000);
    }

    // Waits for the address and key the server prints once it listens.
    bool waitUntilListening()
    {
        static const QRegularExpression listening(QStringLiteral("listening on http://127\\.0\\.0\\.1:(\\d+)\\n"
                                                                 "Anonymous key: (\\S+)\\n"));
        QElapsedTimer waited;
        waited.start();
        while (waited.elapsed() < 120000 && m_process.state() != QProcess::NotRunning) {
            m_process.waitForReadyRead(1000);
            m_output += m_process.readAllStandardOutput();
            const QRegularExpressionMatch match = listening.match(QString::fromUtf8(m_output));
            if (match.hasMatch()) {
                port = quint16(match.captured(1).toUInt());
                anonKey = match.captured(2).toLatin1();
                return true;
            }
        }
        return false;
    }

    quint16 port = 0;
    QByteArray anonKey;

private:
    QTemporaryDir m_dir;
    QProcess m_process;
    QByteArray m_output;
};

struct ServerBuild
{
    const char *label;
    QString program;
};

// This build's server, and a release build's when DORIZOZO_RELEASE_BACKEND names its tool.
QList<ServerBuild> serverBuilds()
{
    QList<ServerBuild> builds = {{"this build", testing_support::backendToolPath()}};
    const QString release = qEnvironmentVariable("DORIZOZO_RELEASE_BACKEND");
    if (!release.isEmpty())
        builds.append({"release build", release});
    return builds;
}

} // namespace

class SlowClientTest : public ::testing::Test
{
protected:
    // Sends a request on a new connection and reads its answer.
    HttpAnswer exchange(const QByteArray &bytes, int waitMs = 20000)
    {
        RawHttpClient client(server->port);
        client.send(bytes);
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

    // Signs up the well-behaved client and stores the object whose answers the crowd leaves unread.
    void prepare()
    {
        const HttpAnswer signedUp = exchange(withBody(
            "POST", "/auth/v1/signup", R"({"email":"reader@example.com","password":"a long passphrase"})"));
        ASSERT_EQ(signedUp.status, 200) << signedUp.body.toStdString();
        token = signedUp.object().value("access_token").toString().toLatin1();
        const QByteArray userId = signedUp.object().value("user").toObject().value("id").toString().toLatin1();
        publicObject = "/storage/v1/object/public/investor-profile-pictures/" + userId + "/large.bin";
        const HttpAnswer stored = exchange(withBody("POST", "/storage/v1/object/investor-profile-pictures/" + userId + "/large.bin",
                                                    QByteArray(UnreadObjectBytes, 'u'), token));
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

    std::unique_ptr<ServerProcess> server;
    QByteArray token;
    QByteArray publicObject;
};

TEST_F(SlowClientTest, AWellBehavedClientIsAnsweredWithinASecondWhateverSlowClientsHold)
{
    struct Case
    {
        const char *label;
        SlowClientCrowd::Shape shape;
        int count;
        // Built once the server runs and the reader has signed up.
        std::function<QByteArray()> request;
    };
    const QList<Case> cases = {
        {"heads trickling in", SlowClientCrowd::Shape::TricklingHeads, CrowdSize,
         [this] { return head("GET", "/rest/v1/angel_investors") + "X-Padding: "; }},
        {"bodies trickling in", SlowClientCrowd::Shape::TricklingBodies, CrowdSize,
         [this] {
             return head("POST", "/rest/v1/outreach_sequences") + "Content-Type: application/json\r\nContent-Length: 1000000\r\n\r\n";
         }},
        {"answers nobody reads", SlowClientCrowd::Shape::UnreadAnswers, CrowdSize,
         [this] { return "GET " + publicObject + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n"; }},
        {"sign-ins whose clients went", SlowClientCrowd::Shape::AbandonedSignIns, AbandonedSignIns,
         [this] {
             // Every address a new one ({n}: the sign-in's number), so none waits for the throttle.
             return withBody("POST", "/auth/v1/token?grant_type=password",
                             R"({"email":"gone-{n}@example.com","password":"a wrong guess"})");
         }},
    };
    for (const ServerBuild &build : serverBuilds()) {
        ASSERT_TRUE(QFileInfo(build.program).isExecutable()) << build.label << ": no server at " << build.program.toStdString();
        for (const Case &test : cases) {
            server = std::make_unique<ServerProcess>(build.program);
            ASSERT_TRUE(server->waitUntilListening()) << build.label;
            ASSERT_NO_FATAL_FAILURE(prepare()) << build.label;
            SlowClientCrowd crowd(test.shape, server->port, test.count, test.request());
            crowd.start(CrowdTickMs);
            ASSERT_TRUE(QTest::qWaitFor([&crowd] { return crowd.isInPlace(); }, 30000)) << build.label << ", " << test.label;
            bool allInTime = false;
            const QStringList times = readTimes(&allInTime);
            EXPECT_TRUE(allInTime) << build.label << ", " << test.label << ": reads took " << times.join(", ").toStdString()
                                   << " ms; the crowd reconnected " << crowd.reconnects() << " times";
        }
    }
}
