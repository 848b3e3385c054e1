// The engine's own AI requests: retries and their waits, the reading of answers, nothing sent
// once cancelled, the spacing of concurrent requests and the bound on concurrent analyses.
#include "fakes/FakeAiService.h"
#include "platform/DelayScale.h"
#include "services/matching/AsyncSemaphore.h"
#include "services/matching/LLMMatchingService.h"
#include "services/matching/MatchingAiTransport.h"
#include "services/matching/MatchingCancellation.h"
#include "services/matching/MatchingConsole.h"
#include "services/matching/MatchingPrompts.h"
#include "services/matching/MatchingRateLimiter.h"
#include "support/RunTask.h"

#include <gtest/gtest.h>

#include <QJsonArray>

#include <chrono>
#include <functional>
#include <vector>

namespace {

// Expected back word for word: analyzeAspect returns the answer's text, not a parsed rating.
const QString okAnswer = QStringLiteral("RATING: 6\nREASONING: Some overlap.");

// Drives single AI requests on an engine that has no backend and no context, only the fake's
// address and key.
class MatchingTransportTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        DelayScale::setFactor(0.001);
        MatchingConsole::setSink([this](const QString &line) { console.append(line); });
        // The time-outs keep their defaults, shortened by the factor above, because the hanging
        // reply below relies on one firing.
        MatchingAiConfiguration configuration;
        // A base address with a path and a closing slash, unlike the bare one MatchingFixture
        // uses, so the engine has to cope with both.
        configuration.baseUrl = fake.baseUrl() + QStringLiteral("/v1/");
        configuration.apiKey = QString::fromLatin1(FakeAiService::testApiKey);
        engine.setAiConfiguration(configuration);
    }
    void TearDown() override
    {
        MatchingConsole::setSink({});
        DelayScale::setFactor(1.0);
    }

    // Runs one aspect request, retries included, to its end and returns the aspect's name with the
    // answer. The investor's name matters, as the expected console lines quote it. If the task
    // does not finish, value() throws and the test fails.
    std::pair<QString, QString> rate()
    {
        AngelInvestor investor;
        investor.name = QStringLiteral("Ada Volt");
        ProfileData profile;
        profile.company_description = QStringLiteral("Batteries");
        profile.industry = QStringLiteral("Energy");
        return runTask(engine.analyzeAspect(investor, QStringLiteral("network_value"), profile)).value();
    }

    // Declared before the engine and so destroyed after it: the service outlives its caller.
    FakeAiService fake;
    LLMMatchingService engine;
    QStringList console;
};

// Runs inside the call until the limiter makes it wait. A caller that need not wait has therefore
// left its stamp by the time the call returns.
QCoro::Task<> stampAfterWait(MatchingRateLimiter *limiter, std::vector<std::chrono::steady_clock::time_point> *stamps)
{
    co_await limiter->waitIfNeeded();
    stamps->push_back(std::chrono::steady_clock::now());
}

// The name is taken by value because the coroutine may be suspended in acquire long after the
// caller's string is gone. Names are appended when a permit is granted, not when it is asked for,
// so the list shows the order of service.
QCoro::Task<> holdPermit(AsyncSemaphore *semaphore, QStringList *order, QString name, std::shared_ptr<AsyncSemaphore::Permit> *kept)
{
    // The permit is moved out to the caller at the end, so it outlives this coroutine and is given
    // back when the caller resets its pointer.
    AsyncSemaphore::Permit permit = co_await semaphore->acquire();
    order->append(name);
    *kept = std::make_shared<AsyncSemaphore::Permit>(std::move(permit));
}

} // namespace

// Error statuses, a time-out and a dropped connection are tried again; an empty answer or one
// without choices ends the request at once with the aspect's failure text. The waits double: four
// 500 replies give waits of 2, 4 and 8 seconds, then the engine gives up after the fourth request.
// The console shows those unscaled seconds, while the real waits are a thousandth of them.
TEST_F(MatchingTransportTest, RetriesTransientFailuresWithGrowingWaits)
{
    const QByteArray apiError = R"({"error":{"message":"Rate limit reached"}})";
    const QString failureText = MatchingPrompts::aspectFailureText(QStringLiteral("network_value"));
    struct Case
    {
        const char *name;
        QList<FakeAiService::Reply> replies;
        QString answer;
        // Each line is looked up by itself; their order and any further lines are not checked.
        QStringList expectedLines;
    };
    const QList<Case> cases = {
        {"429 with an error object", {FakeAiService::error(429, apiError), FakeAiService::chatText(okAnswer)}, okAnswer,
         {"[network_value] API error: Rate limit reached", "[network_value] Retrying in 2.0 seconds..."}},
        {"429 with an empty body", {FakeAiService::raw(429, {}), FakeAiService::chatText(okAnswer)}, okAnswer,
         {"[network_value] Retrying in 2.0 seconds..."}},
        {"500 with an HTML page, four times",
         {FakeAiService::raw(500, "<html>down</html>"), FakeAiService::raw(500, "<html>down</html>"),
          FakeAiService::raw(500, "<html>down</html>"), FakeAiService::raw(500, "<html>down</html>")},
         failureText,
         {"[network_value] Failed to parse JSON: <html>down</html>", "[network_value] Retrying in 2.0 seconds...",
          "[network_value] Retrying in 4.0 seconds...", "[network_value] Retrying in 8.0 seconds...",
          "[network_value] Max retries exceeded.", "[network_value] All retries failed for investor Ada Volt"}},
        {"a time-out, then an answer", {FakeAiService::hang(), FakeAiService::chatText(okAnswer)}, okAnswer,
         {"[network_value] Error on attempt 1 for investor Ada Volt. Details - Domain: NetworkError, Code: -1001, "
          "Description: The request timed out.",
          "[network_value] Retrying in 2.0 seconds...", "[network_value] Using OpenAI API (attempt 2)"}},
        {"a dropped connection, then an answer", {FakeAiService::dropConnection(), FakeAiService::chatText(okAnswer)}, okAnswer,
         {"[network_value] Retrying in 2.0 seconds..."}},
        {"an empty answer", {FakeAiService::empty()}, failureText,
         {"[network_value] WARNING: Received empty data from API", "[network_value] Non-retryable error encountered."}},
        {"no choices", {FakeAiService::json({{"choices", QJsonArray()}})}, failureText,
         {"[network_value] Non-retryable error encountered."}},
        {"an error member that is no object",
         {FakeAiService::json({{"error", "ignored"},
                               {"choices", QJsonArray{QJsonObject{{"message", QJsonObject{{"content", okAnswer}}}}}}})},
         okAnswer, {"[network_value] Successfully analyzed for investor Ada Volt"}},
    };
    for (const Case &test : cases) {
        SCOPED_TRACE(test.name);
        // All cases share one engine and one fake, so the console is emptied and requests are
        // counted from where the last case ended.
        console.clear();
        const qsizetype before = fake.requests().size();
        fake.enqueue(test.replies);
        const auto [aspect, answer] = rate();
        EXPECT_EQ(aspect, QStringLiteral("network_value"));
        EXPECT_EQ(answer, test.answer);
        // Catches a retry too many as well as giving up early. An unused reply would also be
        // served to the next case.
        EXPECT_EQ(fake.requests().size() - before, test.replies.size()) << "one request per scripted reply";
        for (const QString &line : test.expectedLines)
            EXPECT_TRUE(console.contains(line)) << line.toStdString();
    }
}

// The service quotes the key in its own error message, so the text the engine logs contains it
// unless it is replaced.
TEST_F(MatchingTransportTest, TheKeyNeverReachesTheConsole)
{
    const QByteArray echo = QByteArray(R"({"error":{"message":"Incorrect API key provided: )") + FakeAiService::testApiKey + "\"}}";
    // Four replies, as many as the longest run of attempts in the retry test, in both forms the
    // fake can send.
    fake.enqueue({FakeAiService::error(401, echo), FakeAiService::raw(401, echo), FakeAiService::raw(401, echo),
                  FakeAiService::raw(401, echo)});
    rate();
    // Shows that the message was logged with the key replaced; without this, a console that logged
    // nothing would pass the loop below.
    EXPECT_TRUE(console.contains(QStringLiteral("[network_value] API error: Incorrect API key provided: [redacted]")));
    for (const QString &line : console)
        EXPECT_FALSE(line.contains(QLatin1String(FakeAiService::testApiKey))) << line.toStdString();
}

// An empty reply is not retried, so one is enough. The caller gets the fallback text as an
// ordinary answer, and only the console line tells that the request failed.
TEST_F(MatchingTransportTest, TheFinalRecommendationFallsBackWhenTheServiceFails)
{
    fake.enqueue(FakeAiService::empty());
    AngelInvestor investor;
    investor.name = QStringLiteral("Ada Volt");
    ProfileData profile;
    const AspectAnswers answers = {{QStringLiteral("industry_overlap"), QStringLiteral("RATING: 6\nREASONING: a")}};
    const std::optional<QString> answer = runTask(engine.generateFinalRecommendation(investor, answers, profile));
    EXPECT_EQ(answer, MatchingPrompts::finalFallbackText());
    EXPECT_TRUE(console.contains(QStringLiteral("=== Generating Final Recommendation for investor Ada Volt - END (FAILED) ===\n")));
}

// A stopped analysis sends nothing more: neither its requests nor its summary of experiences.
TEST_F(MatchingTransportTest, ACancelledAnalysisSendsNothingMore)
{
    MatchingCancellation stop;
    const MatchingCancellation::Token token = stop.token();
    // Cancelled before anything is sent, so both cases start with a token that is already called
    // off.
    stop.cancelAll();
    ProfileData profile;
    profile.industry = QStringLiteral("Energy");
    struct SendCase
    {
        const char *name;
        // True when the call came back empty-handed, as a cancelled one must.
        std::function<QCoro::Task<bool>()> send;
    };
    // The lambdas are coroutines that reach their captures through the lambda object, so this list
    // has to live until each task has finished.
    const QList<SendCase> cases = {
        {"a request",
         [&]() -> QCoro::Task<bool> {
             const MatchingAiConfiguration configuration = engine.aiConfiguration();
             const MatchingAiTransport::Exchange exchange = co_await MatchingAiTransport::post(
                 configuration, MatchingAiTransport::chatBody(configuration.model, QStringLiteral("system"), QStringLiteral("prompt")),
                 std::chrono::seconds(5), token);
             co_return exchange.failure && exchange.failure->code == MatchingError::Cancelled;
         }},
        {"a summary",
         [&]() -> QCoro::Task<bool> {
             const std::optional<QString> summary = co_await engine.summarize(QStringLiteral(R"(["a long career"])"), profile, token);
             co_return !summary.has_value();
         }},
    };
    for (const SendCase &test : cases) {
        SCOPED_TRACE(test.name);
        // Queued so that a request sent by mistake would get a normal answer and show up in the
        // count.
        fake.enqueue(FakeAiService::chatText(QStringLiteral("[]")));
        // Comparing with a filled optional also fails a task that never finished.
        EXPECT_EQ(runTask(test.send()), std::optional<bool>(true));
        // Gives a request sent by mistake the chance to arrive before the list is checked.
        QCoreApplication::processEvents();
        EXPECT_TRUE(fake.requests().isEmpty()) << "nothing reached the AI service";
    }
}

TEST(MatchingRateLimiterTest, ConcurrentCallersLeaveOneSlotApart)
{
    DelayScale::setFactor(0.1); // 20 ms between requests
    MatchingRateLimiter limiter;
    std::vector<std::chrono::steady_clock::time_point> stamps;
    // Taken before the first call, so the first slot cannot lie earlier and the lower bounds below
    // hold.
    const auto start = std::chrono::steady_clock::now();
    stampAfterWait(&limiter, &stamps);
    EXPECT_EQ(stamps.size(), 1u) << "the first request never waits";
    // These four ask while the first slot is still fresh, so they must be given separate slots at
    // about 20, 40, 60 and 80 ms. A limiter that only looked at the last request sent would let
    // them all go together.
    for (int caller = 1; caller < 5; ++caller)
        stampAfterWait(&limiter, &stamps);
    ASSERT_TRUE(waitFor([&] { return stamps.size() == 5; }));
    DelayScale::setFactor(1.0);

    // Each caller gets its own slot, one interval after the one before; a busy machine may
    // resume a caller late, never early.
    for (size_t index = 1; index < stamps.size(); ++index)
        EXPECT_GE(stamps[index] - start, std::chrono::milliseconds(20) * static_cast<int>(index)) << "caller " << index;
}

// With two permits, a and b get theirs inside the call while c and d queue. Each release then lets
// exactly the longest waiter in.
TEST(AsyncSemaphoreTest, BoundsHoldersAndServesWaitersInArrivalOrder)
{
    AsyncSemaphore semaphore(2);
    QStringList order;
    // Declared after the semaphore, so any permits still held are given back before it is
    // destroyed.
    std::shared_ptr<AsyncSemaphore::Permit> a, b, c, d;
    holdPermit(&semaphore, &order, QStringLiteral("a"), &a);
    holdPermit(&semaphore, &order, QStringLiteral("b"), &b);
    holdPermit(&semaphore, &order, QStringLiteral("c"), &c);
    holdPermit(&semaphore, &order, QStringLiteral("d"), &d);
    EXPECT_EQ(order, QStringList({"a", "b"}));
    EXPECT_EQ(semaphore.waiting(), 2);

    // Drops the last reference to the permit, which releases it; the waiter may resume from the
    // event loop, hence the waitFor.
    a.reset();
    ASSERT_TRUE(waitFor([&] { return order.size() == 3; }));
    EXPECT_EQ(order.last(), QStringLiteral("c"));
    b.reset();
    ASSERT_TRUE(waitFor([&] { return order.size() == 4; }));
    EXPECT_EQ(order, QStringList({"a", "b", "c", "d"}));
    c.reset();
    d.reset();
    // Both permits are back, so handing them from a and b to c and d neither lost nor added one.
    EXPECT_EQ(semaphore.available(), 2);
}
