// The waits on a network reply: at every place that sends one, a reply aborted before its start
// ran ends its wait once, although Qt then sends the request anyway and finishes the reply a
// second time when that connection closes; a reply destroyed unfinished ends it too.
#include "fakes/FakeAiService.h"
#include "platform/ReplyWait.h"
#include "platform/backend/BackendClient.h"
#include "services/ai/OpenAIService.h"
#include "services/matching/MatchingAiTransport.h"
#include "services/matching/MatchingCancellation.h"
#include "support/RunTask.h"

#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>

using namespace std::chrono_literals;

namespace {

// The replies still unfinished, under the application's network sessions and the client's.
QList<QNetworkReply *> unfinishedReplies(const BackendClient &client)
{
    QList<QNetworkReply *> unfinished;
    const QList<QNetworkReply *> replies = QCoreApplication::instance()->findChildren<QNetworkReply *>()
                                           + client.findChildren<QNetworkReply *>();
    for (QNetworkReply *reply : replies) {
        if (!reply->isFinished())
            unfinished.append(reply);
    }
    return unfinished;
}

QCoro::Task<> countEnd(QCoro::Task<> request, std::shared_ptr<int> ends)
{
    co_await std::move(request);
    ++*ends;
}

} // namespace

TEST(ReplyWait, AReplyAbortedBeforeItStartedEndsItsWaitOnceAtEverySite)
{
    QTemporaryDir dir;
    MatchingCancellation cancellation;
    struct Site
    {
        const char *name;
        // Sends one request to the fake and waits for its answer, which must be a failure.
        std::function<QCoro::Task<>(const FakeAiService &fake, BackendClient &client)> send;
        // Ends the reply as the site's own code does.
        std::function<void(QNetworkReply *)> abort;
    };
    const QList<Site> sites = {
        {"the matching engine's request, stopped",
         [&cancellation](const FakeAiService &fake, BackendClient &) -> QCoro::Task<> {
             MatchingAiConfiguration configuration;
             configuration.baseUrl = fake.baseUrl();
             configuration.apiKey = QString::fromLatin1(FakeAiService::testApiKey);
             const MatchingAiTransport::Exchange exchange = co_await MatchingAiTransport::post(
                 configuration, MatchingAiTransport::chatBody(configuration.model, QStringLiteral("system"), QStringLiteral("prompt")),
                 60s, cancellation.token());
             EXPECT_TRUE(exchange.failure.has_value());
         },
         [&cancellation](QNetworkReply *) { cancellation.cancelAll(); }},
        {"the AI client's request, aborted",
         [](const FakeAiService &fake, BackendClient &) -> QCoro::Task<> {
             const OpenAIResult<QString> answer = co_await fake.service(60s).sendPromptRequest(QStringLiteral("prompt"));
             EXPECT_FALSE(answer.ok());
         },
         [](QNetworkReply *reply) { reply->abort(); }},
        {"the backend client's request, aborted",
         [](const FakeAiService &, BackendClient &client) -> QCoro::Task<> {
             const BackendResult<Session> session = co_await client.signIn(QStringLiteral("ada@example.com"), QStringLiteral("secret"));
             EXPECT_FALSE(session.ok());
         },
         [](QNetworkReply *reply) { reply->abort(); }},
    };
    for (const Site &site : sites) {
        SCOPED_TRACE(site.name);
        auto fake = std::make_unique<FakeAiService>();
        fake->enqueue(FakeAiService::hang());
        BackendClient client(QUrl(fake->baseUrl()), QStringLiteral("anon"));
        client.setSessionFilePath(dir.filePath(QStringLiteral("session.json")));
        const QList<QNetworkReply *> earlier = unfinishedReplies(client);
        auto ends = std::make_shared<int>(0);
        countEnd(site.send(*fake, client), ends);
        QList<QNetworkReply *> sent = unfinishedReplies(client);
        for (QNetworkReply *reply : earlier)
            sent.removeAll(reply);
        ASSERT_EQ(sent.size(), 1);
        QObject counter;
        int finishes = 0;
        QObject::connect(sent.first(), &QNetworkReply::finished, &counter, [&finishes] { ++finishes; });

        // Before any event is processed: the reply's start is still queued.
        site.abort(sent.first());
        ASSERT_TRUE(waitFor([&] { return *ends == 1; }, 10s));
        ASSERT_TRUE(waitFor([&] { return fake->requests().size() == 1; }, 10s))
            << "Qt sends a request whose start it had queued, even after the abort";
        // The connection of that request closes, and Qt finishes the reply once more.
        fake.reset();
        ASSERT_TRUE(waitFor([&] { return finishes == 2; }, 10s));
        QCoreApplication::processEvents();
        EXPECT_EQ(*ends, 1);
    }
}

TEST(ReplyWait, AReplyGoneWithItsNetworkSessionEndsTheWaitAfterTheDestructor)
{
    FakeAiService fake;
    fake.enqueue(FakeAiService::hang());
    auto network = std::make_unique<QNetworkAccessManager>();
    std::optional<ReplyResult> seen;
    [](QNetworkReply *reply, std::optional<ReplyResult> *seen) -> QCoro::Task<> {
        *seen = co_await ReplyWait(reply);
    }(network->get(QNetworkRequest(QUrl(fake.baseUrl() + QStringLiteral("/v1/models")))), &seen);
    ASSERT_TRUE(waitFor([&] { return fake.requests().size() == 1; }, 10s));

    network.reset();
    EXPECT_FALSE(seen.has_value()) << "nothing resumes inside the destructor";
    ASSERT_TRUE(waitFor([&] { return seen.has_value(); }, 10s));
    EXPECT_FALSE(seen->finished);
    EXPECT_NE(seen->error, QNetworkReply::NoError);
}
