// The pitch-deck agent: its slide experts built from the guidance, which expert a question
// reaches, and the comprehensive answer when none fits or the expert fails.
#include "ConversationContexts.h"
#include "fakes/FakeAiService.h"
#include "support/RunTask.h"

#include "services/ai/CommunicationRules.h"
#include "services/ai/PitchDeckExpertAgent.h"
#include "services/ai/SlideGuidance.h"
#include "services/ai/SlideType.h"

#include <gtest/gtest.h>

using ai_test::contextWith;

namespace {

class PitchDeckExpertAgentTest : public ::testing::Test
{
protected:
    // Must stay above agent: members are initialised in order of declaration, and the agent's
    // initialiser already calls fake.serviceFactory(). Destruction runs in reverse, so the fixture
    // lets go of the agent first.
    FakeAiService fake;
    std::shared_ptr<PitchDeckExpertAgent> agent = *runTask(PitchDeckExpertAgent::create(fake.serviceFactory()));

    AgentResponse ask(const QString &query, const ConversationContext &context = contextWith())
    {
        return *runTask(agent->processQuery(query, context));
    }

    // Reads the last request only, and "input" is the key of Responses API requests. For a chat
    // request, which carries "messages" instead, this would give an empty string.
    QString sentInput() const { return fake.lastRequest().json.value("input").toString(); }
};

TEST_F(PitchDeckExpertAgentTest, HasOneExpertPerSlideTypeWithThatTypesGuidance)
{
    // Equal counts together with a successful lookup for each type rule out a missing expert.
    ASSERT_EQ(agent->slideExperts().size(), SlideTypes::all().size());
    for (SlideType type : SlideTypes::all()) {
        const auto expert = agent->slideExpert(SlideTypes::rawValue(type));
        // Stops the test before a missing expert is dereferenced, and names the type that has
        // none.
        ASSERT_TRUE(expert) << SlideTypes::rawValue(type).toStdString();
        EXPECT_EQ(expert->knowledgeBase(), *SlideGuidance::text(SlideTypes::rawValue(type)));
        EXPECT_EQ(expert->expertise(), QStringLiteral("Expert analysis and optimization of %1 slides in pitch decks").arg(SlideTypes::displayName(type)));
    }
    EXPECT_EQ(agent->agentId(), QStringLiteral("pitch_deck_expert"));
    EXPECT_DOUBLE_EQ(agent->confidence(), 0.9);
    EXPECT_TRUE(agent->systemPrompt().endsWith(QStringLiteral("real-world experience.\n\n") + CommunicationRules::block()));
}

TEST_F(PitchDeckExpertAgentTest, ScoresQuestions)
{
    // These are the agent's own scores, not those of its experts: "market" gives 0.95 here, while
    // the market expert itself gives 0.9 to a question with that word. "financial" alone stays at
    // the low 0.1.
    EXPECT_DOUBLE_EQ(agent->canHandle(QStringLiteral("financial")), 0.1);
    EXPECT_DOUBLE_EQ(agent->canHandle(QStringLiteral("market")), 0.95);
    EXPECT_DOUBLE_EQ(agent->canHandle(QStringLiteral("my pitch")), 0.9);
    EXPECT_DOUBLE_EQ(agent->canHandle(QStringLiteral("pitch_deck")), 0.9);
}

TEST_F(PitchDeckExpertAgentTest, SlideQuestionIsAnsweredByThatSlidesExpert)
{
    fake.enqueue(FakeAiService::responsesText(QStringLiteral("resp_p"), {QStringLiteral("Add a source.")}));
    const auto response = ask(QStringLiteral("How good is my problem slide?"));

    // The name joins the slide key and the route taken: "slide_expert_", then "problem", then
    // "_responses_api".
    EXPECT_EQ(response.agentUsed, QStringLiteral("slide_expert_problem_responses_api"));
    EXPECT_EQ(response.responseId, QStringLiteral("resp_p"));
    // A single request shows that the expert is chosen locally, without asking the model.
    EXPECT_EQ(fake.requests().size(), 1);
    EXPECT_TRUE(sentInput().contains(*SlideGuidance::text(QStringLiteral("problem"))));
    // The comprehensive prompt holds the guidance of every slide, so the absence of the cover text
    // shows that the expert's own prompt was sent.
    EXPECT_FALSE(sentInput().contains(*SlideGuidance::text(QStringLiteral("cover"))));
}

TEST_F(PitchDeckExpertAgentTest, EqualScoresGoToTheEarlierSlideType)
{
    fake.enqueue(FakeAiService::responsesText(QStringLiteral("resp_r"), {QStringLiteral("Chart it monthly.")}));
    // "revenue" is a term of both the traction and the business-model expert.
    const auto response = ask(QStringLiteral("Is our revenue convincing?"));
    // Traction comes sixth in SlideTypes::all() and the business model seventh, so the tie goes to
    // traction. Reordering the types would change who answers such questions.
    EXPECT_EQ(response.agentUsed, QStringLiteral("slide_expert_traction_responses_api"));
    EXPECT_TRUE(sentInput().contains(*SlideGuidance::text(QStringLiteral("traction"))));
}

TEST_F(PitchDeckExpertAgentTest, QuestionWithoutSlideGetsTheComprehensiveAnswer)
{
    fake.enqueue(FakeAiService::responsesText(QStringLiteral("resp_c"), {QStringLiteral("Ten to fifteen slides.")}));
    const auto response = ask(QStringLiteral("How long should my deck be?"));

    EXPECT_EQ(response.agentUsed, QStringLiteral("pitch_deck_expert_responses_api"));
    // Unlike an expert's answer, which names the guide of its slide, this one cites the embedded
    // knowledge as a whole.
    EXPECT_EQ(response.sources, (QStringList{"Embedded Pitch Deck Knowledge", "slideGuidance Best Practices (Responses API)"}));
    EXPECT_DOUBLE_EQ(response.confidence, 0.9);
    EXPECT_EQ(response.responseId, QStringLiteral("resp_c"));
    const QString input = sentInput();
    // The prompt depends only on the question and the context, so building it again with the same
    // two must give exactly what was sent.
    EXPECT_EQ(input, PitchDeckExpertAgent::buildComprehensivePrompt(QStringLiteral("How long should my deck be?"), contextWith()));
    for (const auto &[key, guidance] : SlideGuidance::entries()) {
        // The key is upper-cased with its underscores kept, so go_to_market appears as "===
        // GO_TO_MARKET SLIDE GUIDANCE ===".
        EXPECT_TRUE(input.contains(QStringLiteral("\n=== %1 SLIDE GUIDANCE ===\n").arg(key.toUpper()) + guidance + QLatin1Char('\n')));
    }
    EXPECT_TRUE(input.endsWith(CommunicationRules::block()));
}

TEST_F(PitchDeckExpertAgentTest, ComprehensivePromptEndsWithTheHistory)
{
    const QString prompt = PitchDeckExpertAgent::buildComprehensivePrompt(QStringLiteral("q"), contextWith(std::nullopt, QStringLiteral("before")));
    // The history follows the rules, after a blank line; without history the rules themselves end
    // the prompt, as the test above checks.
    EXPECT_TRUE(prompt.endsWith(CommunicationRules::block() + QStringLiteral("\n\nPREVIOUS CONVERSATION:\nbefore")));
    EXPECT_TRUE(prompt.contains(QStringLiteral("\nUSER QUESTION: q\n\nINSTRUCTIONS:\n1. Use ONLY the slideGuidance knowledge provided above\n")));
}

TEST_F(PitchDeckExpertAgentTest, ExpertsDoubleFailureFallsThroughToTheComprehensiveAnswer)
{
    // The answers are queued in the order of the requests: the expert's Responses call, its chat
    // fallback, then the agent's comprehensive call.
    fake.enqueue({FakeAiService::error(500, "x"), FakeAiService::error(500, "y"),
                  FakeAiService::responsesText(QStringLiteral("resp_after"), {QStringLiteral("General deck advice.")})});
    const auto response = ask(QStringLiteral("Check my team slide"));
    EXPECT_EQ(fake.paths(), (QStringList{"/v1/responses", "/v1/chat/completions", "/v1/responses"}));
    EXPECT_EQ(response.agentUsed, QStringLiteral("pitch_deck_expert_responses_api"));
    EXPECT_EQ(response.content, QStringLiteral("General deck advice."));
}

TEST_F(PitchDeckExpertAgentTest, EverythingFailingGivesTheTechnicalDifficultiesAnswer)
{
    // Two errors use up both of the expert's requests and the third meets the comprehensive one,
    // so no model answer is left.
    fake.enqueue({FakeAiService::error(500, "x"), FakeAiService::error(500, "y"), FakeAiService::error(500, "z")});
    const auto response = ask(QStringLiteral("Check my team slide"), contextWith(QStringLiteral("SU1H")));
    EXPECT_EQ(response.content,
              QStringLiteral("I apologize, but I'm experiencing technical difficulties. However, I can still help with pitch deck advice based on my embedded knowledge. Please try rephrasing your question or asking about a specific slide type."));
    EXPECT_EQ(response.sources, QStringList{QStringLiteral("Embedded Knowledge")});
    EXPECT_DOUBLE_EQ(response.confidence, 0.3);
    // The bare agent id, without "_responses_api", tells this fixed answer from a real one, as
    // does the confidence of 0.3 against 0.9.
    EXPECT_EQ(response.agentUsed, QStringLiteral("pitch_deck_expert"));
}

} // namespace
