// The agent base and the general fallback agent: scoring by expertise, the question they send,
// and their answers on success and failure.
#include "ConversationContexts.h"
#include "fakes/FakeAiService.h"
#include "support/RunTask.h"

#include "services/ai/AiConsole.h"
#include "services/ai/BaseAgent.h"
#include "services/ai/CommunicationRules.h"
#include "services/ai/GeneralFallbackAgent.h"

#include <QJsonArray>

#include <gtest/gtest.h>

using ai_test::contextWith;

namespace {

// Scores print as the shortest decimal that reads back as the same double, and whole numbers keep
// a ".0". That is why 2.0 / 12 needs seventeen digits after the point while 0.95 needs two.
TEST(AiConsole, ScoresPrintAsShortestDecimals)
{
    EXPECT_EQ(AiConsole::formatScore(0.9), QStringLiteral("0.9"));
    EXPECT_EQ(AiConsole::formatScore(0.95), QStringLiteral("0.95"));
    EXPECT_EQ(AiConsole::formatScore(1.0), QStringLiteral("1.0"));
    EXPECT_EQ(AiConsole::formatScore(0.0), QStringLiteral("0.0"));
    EXPECT_EQ(AiConsole::formatScore(2.0 / 12), QStringLiteral("0.16666666666666666"));
}

TEST(BaseAgent, ScoresPointThreePerExpertiseTermUpToOne)
{
    // Terms and queries are compared without regard to case: "Beta" is listed with a capital and
    // still matches "beta", just as "ALPHA" matches "alpha".
    const BaseAgent agent(QStringLiteral("a"), {"alpha", "Beta", "gamma", "delta"}, QString(), 0.5);
    EXPECT_DOUBLE_EQ(agent.canHandle(QStringLiteral("nothing here")), 0.0);
    // Two terms match, so 2 x 0.3 = 0.6.
    EXPECT_DOUBLE_EQ(agent.canHandle(QStringLiteral("ALPHA and beta")), 0.6);
    // "alpha" counts inside "alphabet", so matching is by substring and not by whole word. Four
    // hits would give 1.2, and the cap brings that down to 1.0. Without the substring hit the
    // score would be 0.9.
    EXPECT_DOUBLE_EQ(agent.canHandle(QStringLiteral("alphabet soup with gamma, beta and delta")), 1.0);
    EXPECT_DOUBLE_EQ(BaseAgent(QStringLiteral("b"), {}, QString(), 0.5).canHandle(QStringLiteral("alpha")), 0.0);
}

TEST(BaseAgent, AnswersWithoutARequest)
{
    // The base agent is given no service, so its answer is a fixed text with zero confidence that
    // carries the agent's own id.
    BaseAgent agent(QStringLiteral("base"), {}, QString(), 0.5);
    const auto response = *runTask(agent.processQuery(QStringLiteral("hi"), contextWith()));
    EXPECT_EQ(response.content, QStringLiteral("I'm a base agent and cannot process queries directly."));
    EXPECT_DOUBLE_EQ(response.confidence, 0.0);
    EXPECT_EQ(response.agentUsed, QStringLiteral("base"));
    EXPECT_TRUE(response.sources.isEmpty());
}

// The agent builds its service through the fake's factory, so the fake must be declared first:
// members are constructed in declaration order and destroyed in reverse. Tests queue a reply
// before calling ask().
class GeneralFallbackAgentTest : public ::testing::Test
{
protected:
    FakeAiService fake;
    GeneralFallbackAgent agent{fake.serviceFactory()};

    AgentResponse ask(const QString &query, const ConversationContext &context)
    {
        return *runTask(agent.processQuery(query, context));
    }
};

TEST_F(GeneralFallbackAgentTest, DescribesItself)
{
    EXPECT_EQ(agent.agentId(), QStringLiteral("general_fallback"));
    EXPECT_DOUBLE_EQ(agent.confidence(), 0.8);
    // The system prompt passes its own heading to the rules block. The text sent with a question
    // uses the block's default heading instead, as the next test shows.
    EXPECT_EQ(agent.systemPrompt(), QStringLiteral("You are a helpful AI assistant.\n\n") + CommunicationRules::block(QStringLiteral("Communication Rules:")));
    // "help", "advice" and "general" match, which makes 3 x 0.3 = 0.9.
    EXPECT_DOUBLE_EQ(agent.canHandle(QStringLiteral("I need help and advice in general")), 0.9);
    EXPECT_DOUBLE_EQ(agent.canHandle(QStringLiteral("general")), 0.3);
    EXPECT_DOUBLE_EQ(agent.canHandle(QStringLiteral("financial")), 0.0);
}

TEST_F(GeneralFallbackAgentTest, TextQuestionGoesToTheResponsesApiWithTheRules)
{
    fake.enqueue(FakeAiService::responsesText(QStringLiteral("resp_g"), {QStringLiteral("Keep it to ten slides.")}));
    const auto response = ask(QStringLiteral("How long?"), contextWith());

    const QString expectedInput = QStringLiteral("You are a helpful AI assistant.\n\n") + CommunicationRules::block()
        + QStringLiteral("\n\nUser Question: How long?");
    const auto request = fake.lastRequest();
    EXPECT_EQ(request.path, QStringLiteral("/v1/responses"));
    // Comparing the whole object also proves that no other member, such as a token limit or a
    // previous response id, is sent.
    EXPECT_EQ(request.json, (QJsonObject{{"model", "gpt-5-mini"}, {"input", expectedInput}}));

    EXPECT_EQ(response.content, QStringLiteral("Keep it to ten slides."));
    EXPECT_EQ(response.sources, QStringList{QStringLiteral("General AI Knowledge (Responses API)")});
    // An answer's confidence is set separately from the agent's own confidence() of 0.8.
    EXPECT_DOUBLE_EQ(response.confidence, 0.7);
    EXPECT_EQ(response.agentUsed, QStringLiteral("general_fallback_responses_api"));
    // The reply had the id "resp_g", but the agent does not pass it on, so a caller cannot chain
    // on it.
    EXPECT_FALSE(response.responseId.has_value());
    EXPECT_GE(response.processingTime, 0.0);
}

TEST_F(GeneralFallbackAgentTest, HistoryFollowsTheQuestionAndScreenshotTravelsAsImage)
{
    fake.enqueue(FakeAiService::responsesText(QStringLiteral("resp_s"), {QStringLiteral("I see a chart.")}));
    const auto response = ask(QStringLiteral("What is this?"), contextWith(QStringLiteral("SU1H"), QStringLiteral("User: hi\nAssistant: hello")));

    const QJsonObject body = fake.lastRequest().json;
    // A screenshot moves the request from the small model to the large one.
    EXPECT_EQ(body.value("model").toString(), QStringLiteral("gpt-5"));
    // Earlier turns travel as plain text after the question, not through the service's stored
    // conversation.
    EXPECT_FALSE(body.contains("previous_response_id"));
    const QJsonArray parts = body.value("input").toArray().at(0).toObject().value("content").toArray();
    // This has to be an ASSERT, because the lines below index both parts.
    ASSERT_EQ(parts.size(), 2);
    EXPECT_TRUE(parts[0].toObject().value("text").toString().endsWith(
        QStringLiteral("User Question: What is this?\n\nPrevious conversation context:\nUser: hi\nAssistant: hello")));
    EXPECT_EQ(parts[1].toObject().value("image_url").toString(), QStringLiteral("data:image/jpeg;base64,SU1H"));
    EXPECT_EQ(response.agentUsed, QStringLiteral("general_fallback_responses_api"));
}

TEST_F(GeneralFallbackAgentTest, FailureBecomesTheApology)
{
    fake.enqueue(FakeAiService::error(503, "down"));
    const auto response = ask(QStringLiteral("Anything?"), contextWith());
    EXPECT_EQ(response.content, QStringLiteral("I apologize, but I'm experiencing technical difficulties. Please try again in a moment."));
    EXPECT_TRUE(response.sources.isEmpty());
    // The low confidence and the id without the "_responses_api" suffix let a caller tell the
    // apology from a real answer.
    EXPECT_DOUBLE_EQ(response.confidence, 0.1);
    EXPECT_EQ(response.agentUsed, QStringLiteral("general_fallback"));
}

TEST_F(GeneralFallbackAgentTest, EmptyAnswerIsAFailureNotABlankReply)
{
    // The reply is a success with no text in it. The service reports that as an error, so the
    // agent takes the same path as for a 503 and returns non-empty text at confidence 0.1.
    fake.enqueue(FakeAiService::responsesText(QStringLiteral("resp_e"), {}));
    const auto response = ask(QStringLiteral("Anything?"), contextWith());
    EXPECT_DOUBLE_EQ(response.confidence, 0.1);
    EXPECT_FALSE(response.content.isEmpty());
}

} // namespace
