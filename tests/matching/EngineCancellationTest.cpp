// A stopped analysis sends nothing more to the AI service, and an engine destroyed in the middle
// of an analysis ends it after its destructor, not inside it.
#include "MatchingFixture.h"

#include "services/matching/MatchingAiTransport.h"
#include "services/matching/MatchingCancellation.h"
#include "support/RunTask.h"

#include <functional>

using namespace std::chrono_literals;

using EngineCancellationTest = MatchingFixture;

// Both ways into the AI service are tried with a token whose source was cancelled beforehand: the
// bare transport post and the engine's summary. Each must come back on its own with the cancelled
// outcome, and the fake service must have seen no request.
TEST_F(EngineCancellationTest, ACancelledAnalysisSendsNothingMore)
{
    MatchingCancellation stop;
    // The token is taken before the cancel, so the test also shows that cancelAll reaches tokens
    // already handed out.
    const MatchingCancellation::Token token = stop.token();
    stop.cancelAll();
    ProfileData profile;
    profile.industry = QStringLiteral("Energy");
    struct SendCase
    {
        const char *name;
        // True when the call came back empty-handed, as a cancelled one must.
        std::function<QCoro::Task<bool>()> send;
    };
    // These lambdas are coroutines that use their captures after a suspension, so the closures
    // must outlive the tasks; held in this list, they do.
    const QList<SendCase> cases = {
        {"a request",
         [&]() -> QCoro::Task<bool> {
             const MatchingAiConfiguration configuration = engine->aiConfiguration();
             const MatchingAiTransport::Exchange exchange = co_await MatchingAiTransport::post(
                 configuration, MatchingAiTransport::chatBody(configuration.model, QStringLiteral("system"), QStringLiteral("prompt")), 5s,
                 token);
             co_return exchange.failure && exchange.failure->code == MatchingError::Cancelled;
         }},
        {"a summary",
         [&]() -> QCoro::Task<bool> {
             const std::optional<QString> summary = co_await engine->summarize(QStringLiteral(R"(["a long career"])"), profile, token);
             co_return !summary.has_value();
         }},
    };
    for (const SendCase &test : cases) {
        SCOPED_TRACE(test.name);
        // With a normal answer waiting, a request that slipped through would be served and
        // recorded instead of failing for lack of a reply.
        fake->enqueue(FakeAiService::chatText(QStringLiteral("[]")));
        EXPECT_EQ(runTask(test.send()), std::optional<bool>(true));
        // One turn of the event loop lets a request sent late arrive before the count is checked.
        QCoreApplication::processEvents();
        EXPECT_TRUE(fake->requests().isEmpty()) << "nothing reached the AI service";
    }
}

TEST_F(EngineCancellationTest, AnEngineDestroyedMidAnalysisEndsItAfterItsDestructor)
{
    const AngelInvestor investor = addInvestor(QStringLiteral("Ada Volt"));
    // Hanging replies keep the analysis suspended on open requests, so the engine is destroyed
    // while work is really in flight.
    for (int request = 0; request < 6; ++request)
        fake->enqueue(FakeAiService::hang());
    std::optional<bool> result;
    startAnalysis(*engine, investor, &result);
    ASSERT_TRUE(waitFor([&] { return fake->requests().size() == 6; }));

    // Taken right before the reset: a single console line written during destruction would make
    // the lists differ.
    const QStringList linesBefore = console;
    engine.reset();
    EXPECT_EQ(console, linesBefore) << "no analysis went on inside the destructor";
    EXPECT_FALSE(result.has_value());

    // The event loop run by this wait lets the analysis finish. It also keeps the local result
    // alive until the analysis has written through the pointer it was given.
    ASSERT_TRUE(waitFor([&] { return result.has_value(); }));
    EXPECT_FALSE(*result);
    EXPECT_TRUE(consoleHas(QStringLiteral("[Ada Volt] Analysis cancelled; nothing is stored for this investor.")));
    EXPECT_TRUE(storedMatches().isEmpty());
}
