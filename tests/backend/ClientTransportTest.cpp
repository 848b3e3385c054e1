// The client's own behaviour over HTTP, against a small fake server: the key and token it
// sends, the session it keeps and refreshes, and how it fails when the server misbehaves.
#include "FakeHttpServer.h"
#include "support/RunTask.h"

#include "platform/Clock.h"
#include "platform/DelayScale.h"
#include "platform/SystemLog.h"
#include "platform/backend/BackendClient.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

using namespace std::chrono_literals;

namespace {

const QString anonKey = QStringLiteral("anon-key-for-tests-0123456789");
const QString password = QStringLiteral("correct horse battery");

// Token answers with numbered tokens, so each refresh is visible.
struct FakeAuth
{
    int issued = 0;
    int refreshes = 0;
    qint64 lifetime = 3600;
    bool refuseRefresh = false;

    QByteArray tokenAnswer()
    {
        ++issued;
        const QJsonObject user{{QStringLiteral("id"), QStringLiteral("0b7c1c9e-7a9e-4c61-9d3c-5a1e8f0c2d11")}, {QStringLiteral("email"), QStringLiteral("f@example.com")}};
        return QJsonDocument(QJsonObject{
                                 {QStringLiteral("access_token"), QStringLiteral("access-%1").arg(issued)},
                                 {QStringLiteral("refresh_token"), QStringLiteral("refresh-%1").arg(issued)},
                                 {QStringLiteral("expires_at"), static_cast<double>(Clock::nowSecs() + lifetime)},
                                 {QStringLiteral("user"), user},
                             })
            .toJson();
    }

    FakeResponse handle(const FakeRequest &request)
    {
        if (request.path() == QLatin1String("/auth/v1/token")) {
            if (request.target.contains("grant_type=refresh_token")) {
                ++refreshes;
                if (refuseRefresh)
                    return FakeResponse::json(400, R"({"error":"invalid_grant","error_description":"Invalid Refresh Token"})");
            }
            return FakeResponse::json(200, tokenAnswer());
        }
        if (request.path() == QLatin1String("/auth/v1/logout"))
            return FakeResponse::json(204, {});
        return FakeResponse::json(200, "[]");
    }
};

class ClientTransport : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        SystemLog::shared().clear();
    }
    void TearDown() override { Clock::setFixedNow(std::nullopt); }

    std::unique_ptr<BackendClient> makeClient(const QUrl &url)
    {
        auto client = std::make_unique<BackendClient>(url, anonKey);
        client->setSessionFilePath(m_dir.filePath(QStringLiteral("session.json")));
        return client;
    }

    QString sessionPath() const { return m_dir.filePath(QStringLiteral("session.json")); }

    QTemporaryDir m_dir;
};

bool logMentions(const QString &text)
{
    for (const LogEntry &entry : SystemLog::shared().entries()) {
        if (entry.message.contains(text))
            return true;
    }
    return false;
}

} // namespace

TEST_F(ClientTransport, SendsKeyAndTokenAndKeepsTheSessionPrivate)
{
    FakeAuth auth;
    FakeHttpServer server([&](const FakeRequest &r) { return auth.handle(r); });
    auto client = makeClient(server.url());

    ASSERT_TRUE(runTask(client->from(QStringLiteral("angel_investors")).select().execute())->ok());
    EXPECT_EQ(server.requests().last().headers.value("apikey"), anonKey.toUtf8());
    EXPECT_EQ(server.requests().last().headers.value("authorization"), "Bearer " + anonKey.toUtf8());

    QSignalSpy changed(client.get(), &BackendClient::sessionChanged);
    const auto session = runTask(client->signIn(QStringLiteral("f@example.com"), password));
    ASSERT_TRUE(session && session->ok());
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(session->value().user.email, QStringLiteral("f@example.com"));
    EXPECT_EQ(server.requests().last().target, "/auth/v1/token?grant_type=password");

    ASSERT_TRUE(runTask(client->from(QStringLiteral("angel_investors")).select().execute())->ok());
    EXPECT_EQ(server.requests().last().headers.value("authorization"), "Bearer access-1");

    QFile file(sessionPath());
    ASSERT_TRUE(file.exists());
    EXPECT_EQ(file.permissions() & (QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ReadOther | QFileDevice::WriteOther), 0);
    EXPECT_TRUE(file.permissions() & QFileDevice::ReadOwner);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray stored = file.readAll();
    EXPECT_FALSE(stored.contains(password.toUtf8()));
    EXPECT_TRUE(stored.contains("refresh-1"));

    // A new client on the same file restores the session.
    auto restored = makeClient(server.url());
    const auto current = runTask(restored->currentSession());
    ASSERT_TRUE(current && current->ok());
    EXPECT_EQ(current->value().accessToken, QStringLiteral("access-1"));

    ASSERT_TRUE(runTask(restored->signOut())->ok());
    EXPECT_FALSE(QFile::exists(sessionPath()));
    EXPECT_FALSE(restored->storedSession());
}

TEST_F(ClientTransport, RefreshesAnExpiredSessionOnceForConcurrentCallers)
{
    FakeAuth auth;
    FakeHttpServer server([&](const FakeRequest &r) { return auth.handle(r); });
    auto client = makeClient(server.url());
    ASSERT_TRUE(runTask(client->signIn(QStringLiteral("f@example.com"), password))->ok());

    Clock::setFixedNow(QDateTime::currentDateTimeUtc().addSecs(auth.lifetime + 10));
    auto first = client->from(QStringLiteral("t")).select().execute();
    auto second = client->from(QStringLiteral("t")).select().execute();
    const auto a = runTask(std::move(first));
    const auto b = runTask(std::move(second));
    ASSERT_TRUE(a && a->ok());
    ASSERT_TRUE(b && b->ok());
    EXPECT_EQ(auth.refreshes, 1);
    EXPECT_EQ(server.requests().last().headers.value("authorization"), "Bearer access-2");
    EXPECT_EQ(client->storedSession()->refreshToken, QStringLiteral("refresh-2"));
    QFile file(sessionPath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.readAll().contains("refresh-2"));
}

TEST_F(ClientTransport, RefusedRefreshSignsOut)
{
    FakeAuth auth;
    FakeHttpServer server([&](const FakeRequest &r) { return auth.handle(r); });
    auto client = makeClient(server.url());
    ASSERT_TRUE(runTask(client->signIn(QStringLiteral("f@example.com"), password))->ok());

    auth.refuseRefresh = true;
    Clock::setFixedNow(QDateTime::currentDateTimeUtc().addSecs(auth.lifetime + 10));
    const auto session = runTask(client->currentSession());
    ASSERT_TRUE(session);
    ASSERT_FALSE(session->ok());
    EXPECT_EQ(session->error().kind, BackendError::Kind::Unauthorized);
    EXPECT_FALSE(client->storedSession());
    EXPECT_FALSE(QFile::exists(sessionPath()));
    EXPECT_FALSE(session->error().description().contains(QStringLiteral("refresh-1")));
    EXPECT_FALSE(logMentions(QStringLiteral("refresh-1")));
}

TEST_F(ClientTransport, SignOutKeepsTheSessionWhenTheServerCannotBeReached)
{
    FakeAuth auth;
    FakeHttpServer server([&](const FakeRequest &r) { return auth.handle(r); });
    auto client = makeClient(server.url());
    ASSERT_TRUE(runTask(client->signIn(QStringLiteral("f@example.com"), password))->ok());

    server.stop();
    const auto result = runTask(client->signOut());
    ASSERT_TRUE(result);
    ASSERT_FALSE(result->ok());
    EXPECT_EQ(result->error().kind, BackendError::Kind::Network);
    EXPECT_TRUE(client->storedSession());
    EXPECT_TRUE(QFile::exists(sessionPath()));
}

TEST_F(ClientTransport, ServerFailuresBecomeClassifiedErrors)
{
    const QByteArray echoed = R"({"message":"token anon-key-for-tests-0123456789 and eyJhbGciOiJIUzI1NiJ9.eyJzdWIiOiIxIn0.c2lnbmF0dXJl rejected","code":"PGRST301"})";
    const struct {
        FakeResponse response;
        BackendError::Kind kind;
    } cases[] = {
        {FakeResponse::json(401, echoed), BackendError::Kind::Unauthorized},
        {FakeResponse::json(403, R"({"message":"new row violates row-level security policy"})"), BackendError::Kind::Forbidden},
        {FakeResponse::json(404, R"({"message":"relation does not exist"})"), BackendError::Kind::NotFound},
        {FakeResponse::json(409, R"({"message":"duplicate key","code":"23505"})"), BackendError::Kind::Conflict},
        {FakeResponse::json(413, R"({"message":"Payload Too Large"})"), BackendError::Kind::PayloadTooLarge},
        {FakeResponse::json(500, "oops"), BackendError::Kind::Server},
        {FakeResponse::json(200, "{broken"), BackendError::Kind::Decoding},
        {FakeResponse::drop(), BackendError::Kind::Network},
    };
    for (const auto &c : cases) {
        FakeHttpServer server([&](const FakeRequest &) { return c.response; });
        auto client = makeClient(server.url());
        const auto result = runTask(client->from(QStringLiteral("t")).select().execute());
        ASSERT_TRUE(result);
        ASSERT_FALSE(result->ok());
        EXPECT_EQ(result->error().kind, c.kind) << result->error().description().toStdString();
        EXPECT_FALSE(result->error().description().isEmpty());
        EXPECT_FALSE(result->error().description().contains(anonKey));
        EXPECT_FALSE(result->error().description().contains(QStringLiteral("eyJhbGciOiJIUzI1NiJ9")));
    }
    EXPECT_FALSE(logMentions(anonKey));
    EXPECT_FALSE(logMentions(QStringLiteral("eyJhbGciOiJIUzI1NiJ9")));
}

// A 503 that says when to come back is sent again then, a few times, whatever the request
// (a sign-in too); one that does not say, or asks for too long a wait, fails at once.
TEST_F(ClientTransport, ABusyAnswerThatSaysWhenIsTriedAgain)
{
    DelayScale::setFactor(0.0);
    const QByteArray busyBody = R"({"message":"Too many requests are waiting; try again shortly"})";
    const auto busy = [&](const QByteArray &retryAfter) {
        FakeResponse response = FakeResponse::json(503, busyBody);
        if (!retryAfter.isEmpty())
            response.headers.append({"Retry-After", retryAfter});
        return response;
    };
    const struct {
        const char *label;
        QByteArray retryAfter;
        int busyAnswers;
        bool succeeds;
        qsizetype requestsSeen;
    } cases[] = {
        {"busy once, then served", "1", 1, true, 2},
        {"busy three times, then served", "1", 3, true, 4},
        {"busy on and on", "1", 100, false, 4},
        {"no Retry-After", "", 1, false, 1},
        {"a wait too long to sit through", "3600", 1, false, 1},
        {"a date instead of seconds", "Wed, 21 Oct 2026 07:28:00 GMT", 1, false, 1},
    };
    for (const auto &c : cases) {
        FakeAuth auth;
        int answered = 0;
        FakeHttpServer server([&](const FakeRequest &r) { return answered++ < c.busyAnswers ? busy(c.retryAfter) : auth.handle(r); });
        auto client = makeClient(server.url());
        const auto session = runTask(client->signIn(QStringLiteral("f@example.com"), password));
        ASSERT_TRUE(session) << c.label;
        EXPECT_EQ(session->ok(), c.succeeds) << c.label;
        EXPECT_EQ(server.requests().size(), c.requestsSeen) << c.label;
        for (const FakeRequest &request : server.requests())
            EXPECT_EQ(request.body, server.requests().first().body) << c.label << ": every try sends the same request";
        if (!c.succeeds) {
            EXPECT_EQ(session->error().httpStatus, 503) << c.label;
            EXPECT_EQ(session->error().description(), QStringLiteral("Too many requests are waiting; try again shortly")) << c.label;
        }
    }
    DelayScale::setFactor(1.0);
}

TEST_F(ClientTransport, AnUnansweredRequestTimesOut)
{
    FakeHttpServer server([](const FakeRequest &) { return FakeResponse::hold(); });
    auto client = makeClient(server.url());
    client->setRequestTimeout(150ms);
    const auto result = runTask(client->rpc(QStringLiteral("slow")), 5s);
    ASSERT_TRUE(result);
    ASSERT_FALSE(result->ok());
    EXPECT_EQ(result->error().kind, BackendError::Kind::Network);
    EXPECT_TRUE(result->error().description().contains(QStringLiteral("did not answer")));
}

TEST_F(ClientTransport, DestroyingTheClientEndsRequestsInFlight)
{
    FakeHttpServer server([](const FakeRequest &) { return FakeResponse::hold(); });
    auto client = makeClient(server.url());
    auto query = client->from(QStringLiteral("t")).select();
    auto pending = query.execute();
    auto storage = client->storage().download(QStringLiteral("pitch-decks"), QStringLiteral("u/deck.pdf"));
    ASSERT_TRUE(waitFor([&] { return server.requests().size() == 2; }));
    client.reset();

    const auto result = runTask(std::move(pending), 2s);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->error().kind, BackendError::Kind::Network);
    const auto download = runTask(std::move(storage), 2s);
    ASSERT_TRUE(download);
    EXPECT_EQ(download->error().kind, BackendError::Kind::Network);
    // The query outlives its client and fails plainly.
    const auto late = runTask(query.execute(), 2s);
    ASSERT_TRUE(late);
    EXPECT_EQ(late->error().kind, BackendError::Kind::Network);
}

TEST_F(ClientTransport, SetSessionValidatesTheTokens)
{
    FakeAuth auth;
    FakeHttpServer server([&](const FakeRequest &r) {
        if (r.path() == QLatin1String("/auth/v1/user")) {
            if (r.headers.value("authorization") != "Bearer " + QByteArray("eyJhbGciOiJIUzI1NiJ9.eyJleHAiOjQxMDI0NDQ4MDB9.c2ln"))
                return FakeResponse::json(401, R"({"message":"invalid JWT"})");
            return FakeResponse::json(200, R"({"id":"0b7c1c9e-7a9e-4c61-9d3c-5a1e8f0c2d11","email":"f@example.com"})");
        }
        return auth.handle(r);
    });
    auto client = makeClient(server.url());
    // exp 4102444800 (2100-01-01): still valid, so the user is fetched with it.
    const QString valid = QStringLiteral("eyJhbGciOiJIUzI1NiJ9.eyJleHAiOjQxMDI0NDQ4MDB9.c2ln");
    const auto session = runTask(client->setSession(valid, QStringLiteral("recovery-refresh")));
    ASSERT_TRUE(session && session->ok());
    EXPECT_EQ(session->value().user.email, QStringLiteral("f@example.com"));
    EXPECT_EQ(client->storedSession()->refreshToken, QStringLiteral("recovery-refresh"));
    EXPECT_EQ(auth.refreshes, 0);

    // exp 1 (1970): expired, so the refresh token is exchanged instead.
    const QString expired = QStringLiteral("eyJhbGciOiJIUzI1NiJ9.eyJleHAiOjF9.c2ln");
    const auto refreshed = runTask(client->setSession(expired, QStringLiteral("recovery-refresh")));
    ASSERT_TRUE(refreshed && refreshed->ok());
    EXPECT_EQ(auth.refreshes, 1);
    EXPECT_EQ(client->storedSession()->accessToken, QStringLiteral("access-1"));

    const auto refused = runTask(client->setSession(QStringLiteral("eyJhbGciOiJIUzI1NiJ9.eyJleHAiOjQxMDI0NDQ4MDB9.b3RoZXI"), QStringLiteral("r")));
    ASSERT_TRUE(refused);
    ASSERT_FALSE(refused->ok());
    EXPECT_EQ(refused->error().kind, BackendError::Kind::Unauthorized);
    EXPECT_EQ(client->storedSession()->accessToken, QStringLiteral("access-1"));
}

// A request of the signed-in client refused for its session is sent once more after one refresh,
// shared by the requests refused together; a refusal of what the request asks (a row's policy, a
// permission) is the request's own and renews nothing; a refresh the server refuses ends the
// session, said once.
TEST_F(ClientTransport, ARequestRefusedForItsSessionGoesAgainAfterOneSharedRefresh)
{
    const struct {
        const char *label;
        FakeResponse refusal;
        bool refuseRefresh;
        bool renewed;
        bool succeeds;
    } cases[] = {
        {"access token expired", FakeResponse::json(401, R"({"message":"JWT expired","code":"PGRST301"})"), false, true, true},
        {"session not found", FakeResponse::json(403, R"({"code":403,"error_code":"session_not_found","msg":"Session from session_id claim in JWT does not exist"})"), false, true, true},
        {"a row's policy", FakeResponse::json(403, R"({"message":"new row violates row-level security policy for table \"t\"","code":"42501"})"), false, false, false},
        {"a permission", FakeResponse::json(401, R"({"message":"permission denied for table t","code":"42501"})"), false, false, false},
        {"the session ended on the server", FakeResponse::json(401, R"({"message":"invalid JWT: session not found","code":"PGRST301"})"), true, true, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.label);
        FakeAuth auth;
        auth.refuseRefresh = c.refuseRefresh;
        FakeHttpServer server([&](const FakeRequest &r) {
            if (r.path() == QLatin1String("/rest/v1/t") && r.headers.value("authorization") == "Bearer access-1")
                return c.refusal;
            return auth.handle(r);
        });
        auto client = makeClient(server.url());
        ASSERT_TRUE(runTask(client->signIn(QStringLiteral("f@example.com"), password))->ok());
        QSignalSpy ended(client.get(), &BackendClient::sessionEndedByServer);

        auto first = client->from(QStringLiteral("t")).select().execute();
        auto second = client->from(QStringLiteral("t")).select().execute();
        const auto a = runTask(std::move(first));
        const auto b = runTask(std::move(second));
        ASSERT_TRUE(a && b);
        EXPECT_EQ(a->ok(), c.succeeds);
        EXPECT_EQ(b->ok(), c.succeeds);
        EXPECT_EQ(auth.refreshes, c.renewed ? 1 : 0) << "one refresh for both";
        const qsizetype tableRequests = std::count_if(server.requests().begin(), server.requests().end(),
                                                      [](const FakeRequest &r) { return r.path() == QLatin1String("/rest/v1/t"); });
        EXPECT_EQ(tableRequests, c.succeeds ? 4 : 2) << "each request goes again once, and only after a refresh";
        EXPECT_EQ(ended.count(), c.refuseRefresh ? 1 : 0);
        EXPECT_EQ(client->storedSession().has_value(), !c.refuseRefresh);
        EXPECT_EQ(QFile::exists(sessionPath()), !c.refuseRefresh);
        if (c.succeeds) {
            EXPECT_EQ(server.requests().last().headers.value("authorization"), "Bearer access-2");
        }
    }
}
