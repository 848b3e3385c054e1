// Intent classification and the agent router: the scores of a table of questions, which agent
// answers, the one-time set-up and the fallback when the pitch-deck agent cannot be made.
#include "fakes/FakeAiService.h"
#include "support/RunTask.h"

#include "services/ai/AgentRouter.h"
#include "services/ai/IntentClassifier.h"
#include "services/ai/PitchDeckExpertAgent.h"

#include <QCoro/QCoroTimer>
#include <QTimer>

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

ConversationContext emptyContext()
{
    return ConversationContext{std::nullopt, QString(), std::nullopt, QDateTime::currentDateTimeUtc(), QStringLiteral("s")};
}

struct ClassifyCase
{
    const char *query;
    const char *primaryIntent;
    double confidence;
    QStringList keywords; // exactly these, in any order
};

class IntentClassifierTest : public ::testing::TestWithParam<ClassifyCase>
{
};

TEST_P(IntentClassifierTest, ClassifiesTheQuestion)
{
    const IntentClassification result = IntentClassifier().classify(QString::fromUtf8(GetParam().query));
    EXPECT_EQ(result.primaryIntent, QString::fromLatin1(GetParam().primaryIntent));
    EXPECT_NEAR(result.confidence, GetParam().confidence, 1e-4);
    QStringList actual = result.keywords;
    QStringList expected = GetParam().keywords;
    actual.sort();
    expected.sort();
    EXPECT_EQ(actual, expected);
    EXPECT_EQ(result.secondaryIntents.size(), 2);
}

INSTANTIATE_TEST_SUITE_P(
    Questions, IntentClassifierTest,
    ::testing::Values(
        ClassifyCase{"How should my cover slide look?", "pitch_deck", 2.0 / 41, {"cover", "slide"}},
        ClassifyCase{"What is our burn rate?", "financial", 2.0 / 12, {"burn rate"}},
        ClassifyCase{"Can you help me with some advice?", "general", 0.4, {"help", "advice", "som"}},
        ClassifyCase{"revenue profit loss financial model forecast cash flow burn rate runway metrics kpi unit economics",
                     "financial", 1.0,
                     {"revenue", "profit", "loss", "financial", "model", "forecast", "cash flow", "burn rate", "runway", "metrics",
                      "kpi", "unit economics"}},
        ClassifyCase{"What is my TAM versus the competitive analysis?", "market", 3.0 / 9, {"tam", "competitive analysis"}}),
    [](const auto &info) { return "Case" + std::to_string(info.index); });

TEST(IntentClassifier, EmptyQuestionScoresZeroEverywhere)
{
    const IntentClassification result = IntentClassifier().classify(QString());
    EXPECT_DOUBLE_EQ(result.confidence, 0.0);
    EXPECT_TRUE(result.keywords.isEmpty());
    ASSERT_EQ(result.secondaryIntents.size(), 2);
    EXPECT_DOUBLE_EQ(result.secondaryIntents[0].second, 0.0);
    EXPECT_DOUBLE_EQ(result.secondaryIntents[1].second, 0.0);
}

TEST(IntentClassifier, SecondaryScoresAreNotCapped)
{
    // Every "financial" keyword, plus "market" (pitch_deck and market) once.
    const IntentClassification result = IntentClassifier().classify(
        QStringLiteral("profit loss financial model forecast cash flow burn rate runway kpi unit economics revenue metrics"));
    EXPECT_EQ(result.primaryIntent, QStringLiteral("financial"));
    EXPECT_DOUBLE_EQ(result.confidence, 1.0);
    EXPECT_EQ(result.secondaryIntents[0].first, QStringLiteral("pitch_deck"));
    EXPECT_NEAR(result.secondaryIntents[0].second, 2.0 / 41, 1e-9);
}

class AgentRouterTest : public ::testing::Test
{
protected:
    FakeAiService fake;
};

TEST_F(AgentRouterTest, NormalSetUpLetsThePitchDeckAgentAnswerEveryIntent)
{
    AgentRouter router(fake.serviceFactory());
    fake.enqueue({FakeAiService::responsesText(QStringLiteral("r1"), {QStringLiteral("Deck answer")}),
                  FakeAiService::responsesText(QStringLiteral("r2"), {QStringLiteral("Burn answer")})});

    const auto deck = *runTask(router.routeQuery(QStringLiteral("How long should my deck be?"), emptyContext()));
    EXPECT_TRUE(router.isInitialized());
    ASSERT_EQ(router.agents().size(), 1);
    EXPECT_EQ(router.agents().at(0).first, QStringLiteral("pitch_deck"));
    EXPECT_EQ(router.fallbackAgent(), router.agents().at(0).second);
    EXPECT_EQ(deck.agentUsed, QStringLiteral("pitch_deck_expert_responses_api"));
    EXPECT_EQ(deck.content, QStringLiteral("Deck answer"));

    // No agent is registered under "financial" and none scores the word above 0.7: the fallback answers.
    const auto burn = *runTask(router.routeQuery(QStringLiteral("What is our burn rate?"), emptyContext()));
    EXPECT_EQ(burn.agentUsed, QStringLiteral("pitch_deck_expert_responses_api"));
    EXPECT_EQ(router.selectAgent(router.intentClassifier().classify(QStringLiteral("What is our burn rate?"))), router.fallbackAgent());
}

TEST_F(AgentRouterTest, ProcessingTimeIsTheRoutersTotal)
{
    // The set-up takes a moment of its own; the answer's time must include it.
    QTimer gate;
    gate.setSingleShot(true);
    AgentRouter router(fake.serviceFactory(), [&gate](OpenAIService::Factory factory) -> QCoro::Task<AgentRouter::AgentSetup> {
        co_await qCoro(&gate).waitForTimeout();
        std::shared_ptr<AIAgent> agent = co_await PitchDeckExpertAgent::create(factory);
        co_return AgentRouter::AgentSetup{agent, QString()};
    });
    fake.enqueue(FakeAiService::responsesText(QStringLiteral("r"), {QStringLiteral("ok")}));
    gate.start(30ms);
    const auto response = *runTask(router.routeQuery(QStringLiteral("How long should my deck be?"), emptyContext()));
    EXPECT_GE(response.processingTime, 0.025);
}

TEST_F(AgentRouterTest, ConcurrentFirstQuestionsShareOneSetUp)
{
    // Set-up waits for the gate, so that both questions arrive during it.
    QTimer gate;
    gate.setSingleShot(true);
    int setUps = 0;
    AgentRouter router(fake.serviceFactory(), [&gate, &setUps](OpenAIService::Factory factory) -> QCoro::Task<AgentRouter::AgentSetup> {
        ++setUps;
        co_await qCoro(&gate).waitForTimeout();
        std::shared_ptr<AIAgent> agent = co_await PitchDeckExpertAgent::create(factory);
        co_return AgentRouter::AgentSetup{agent, QString()};
    });
    fake.enqueue({FakeAiService::responsesText(QStringLiteral("a"), {QStringLiteral("first")}),
                  FakeAiService::responsesText(QStringLiteral("b"), {QStringLiteral("second")})});

    auto first = router.routeQuery(QStringLiteral("How long should my deck be?"), emptyContext());
    auto second = router.routeQuery(QStringLiteral("How long should my deck be?"), emptyContext());
    gate.start(0);
    const auto firstAnswer = runTask(std::move(first));
    const auto secondAnswer = runTask(std::move(second));

    EXPECT_EQ(setUps, 1);
    ASSERT_TRUE(firstAnswer && secondAnswer);
    QStringList contents{firstAnswer->content, secondAnswer->content};
    contents.sort();
    EXPECT_EQ(contents, (QStringList{"first", "second"}));
}

TEST_F(AgentRouterTest, FailedPitchDeckSetUpFallsBackToTheGeneralAgent)
{
    AgentRouter router(fake.serviceFactory(), [](OpenAIService::Factory) -> QCoro::Task<AgentRouter::AgentSetup> {
        co_return AgentRouter::AgentSetup{nullptr, QStringLiteral("guidance unavailable")};
    });
    fake.enqueue(FakeAiService::responsesText(QStringLiteral("g"), {QStringLiteral("General answer")}));

    ::testing::internal::CaptureStdout();
    const auto response = *runTask(router.routeQuery(QStringLiteral("How should my cover slide look?"), emptyContext()));
    const std::string output = ::testing::internal::GetCapturedStdout();

    EXPECT_NE(output.find("❌ AgentRouter: Failed to initialize pitch deck expert: guidance unavailable"), std::string::npos);
    EXPECT_NE(output.find("⚠️ AgentRouter: Using general fallback agent due to initialization failure"), std::string::npos);
    EXPECT_NE(output.find("🎯 Intent Classification: pitch_deck (confidence: 0.04878048780487805)"), std::string::npos);
    ASSERT_EQ(router.agents().size(), 1);
    EXPECT_EQ(router.agents().at(0).first, QStringLiteral("general"));
    EXPECT_EQ(response.agentUsed, QStringLiteral("general_fallback_responses_api"));
    EXPECT_EQ(response.content, QStringLiteral("General answer"));
}

TEST_F(AgentRouterTest, GeneralAgentIsChosenByCanHandleOfTheIntentName)
{
    AgentRouter router(fake.serviceFactory(), [](OpenAIService::Factory) -> QCoro::Task<AgentRouter::AgentSetup> {
        co_return AgentRouter::AgentSetup{nullptr, QStringLiteral("no")};
    });
    ASSERT_TRUE(runVoidTask(router.ensureInitialized()));
    IntentClassification general;
    general.primaryIntent = QStringLiteral("general");
    EXPECT_EQ(router.selectAgent(general), router.agents().at(0).second);
    IntentClassification financial;
    financial.primaryIntent = QStringLiteral("financial");
    EXPECT_EQ(router.selectAgent(financial), router.fallbackAgent());
}

TEST_F(AgentRouterTest, SelectAgentBeforeSetUpMakesAGeneralAgent)
{
    AgentRouter router(fake.serviceFactory());
    IntentClassification classification;
    classification.primaryIntent = QStringLiteral("pitch_deck");
    const auto agent = router.selectAgent(classification);
    ASSERT_TRUE(agent);
    EXPECT_EQ(agent->agentId(), QStringLiteral("general_fallback"));
}

} // namespace
