// Slide guidance and the slide experts: each expert's scoring, its prompt built from its own
// guidance, and its answers through the Responses API, the chat fallback and the apology.
#include "ConversationContexts.h"
#include "fakes/FakeAiService.h"
#include "support/RunTask.h"

#include "services/ai/BaseSlideExpert.h"
#include "services/ai/CommunicationRules.h"
#include "services/ai/SlideGuidance.h"
#include "services/ai/SlideType.h"

#include <QJsonArray>

#include <gtest/gtest.h>

using ai_test::contextWith;

namespace {

// What one slide type must provide. The place of a row counts as well: row i is compared with
// entry i of both SlideTypes::all() and SlideGuidance::entries().
struct GuidanceCase
{
    SlideType type;
    const char *key;
    const char *displayName;
    // Kept apart from displayName because the two differ for one type: the display name is
    // "Go-to-Market", the first line of its guidance "Go-to-market".
    const char *title;
    // The complete checklist in order, each line with its "* " prefix as it stands in the text.
    QStringList checklist;
    bool listsMistakes;
};

// Built on the first call and kept until the program ends, so references into the list stay valid
// for the callers.
const QList<GuidanceCase> &guidanceCases()
{
    static const QList<GuidanceCase> cases = {
        {SlideType::Cover, "cover", "Cover", "Cover", {"* Logo / company name", "* Tag line", "* Supporting visuals", "* Corporate identity"}, true},
        {SlideType::Problem, "problem", "Problem", "Problem", {"* Action title", "* Statistics & numbers", "* Sources", "* Problem summary"}, true},
        {SlideType::Solution, "solution", "Solution", "Solution", {"* Show your product", "* Recap brand + slogan", "* Broadly display features", "* Incl. solution summary"}, false},
        {SlideType::Market, "market", "Market", "Market", {"* TAM, SAM, SOM", "* Future outlook (CAGR)", "* Credible sources"}, true},
        {SlideType::Product, "product", "Product", "Product", {"* Show your product", "* Recap brand + slogan", "* Highlight benefits", "* Include features"}, true},
        {SlideType::Traction, "traction", "Traction", "Traction", {"* Generated revenues", "* Relevant KPIs", "* Testimonials", "* Grants & programs"}, false},
        {SlideType::BusinessModel, "business_model", "Business Model", "Business Model", {"* Break down costs", "* Show customer groups", "* Explain supply chain", "* Give an outlook"}, true},
        {SlideType::Competition, "competition", "Competition", "Competition", {"* Competitor overview", "* Competitive landscape", "* Include real USPs", "* Info about competitors"}, false},
        {SlideType::Team, "team", "Team", "Team", {"* First + last name", "* Professional background", "* Educational background", "* Role & responsibility"}, false},
        {SlideType::Roadmap, "roadmap", "Roadmap", "Roadmap", {"* Timeline", "* Use of funds", "* Include aimed goals", "* Fundraising plan"}, false},
        {SlideType::Funding, "funding", "Funding", "Funding", {"* Cash runway", "* Goals to achieve", "* Use of funds", "* Include industry trends"}, false},
        {SlideType::GoToMarket, "go_to_market", "Go-to-Market", "Go-to-market", {"* Target audience", "* Customer channels", "* Expansion strategy", "* Customer KPIs"}, false},
    };
    return cases;
}

TEST(SlideGuidance, EveryTypeHasTitleChecklistAndAdvice)
{
    // The loop indexes all three lists with the same i, so the test must stop here if their
    // lengths differ.
    ASSERT_EQ(SlideTypes::all().size(), guidanceCases().size());
    ASSERT_EQ(SlideGuidance::entries().size(), guidanceCases().size());
    for (qsizetype i = 0; i < guidanceCases().size(); ++i) {
        const GuidanceCase &expected = guidanceCases().at(i);
        // Adds the slide key to each failure in this round, since the same lines run for every
        // type.
        SCOPED_TRACE(expected.key);
        EXPECT_EQ(SlideTypes::all().at(i), expected.type);
        EXPECT_EQ(SlideTypes::rawValue(expected.type), QString::fromLatin1(expected.key));
        EXPECT_EQ(SlideTypes::displayName(expected.type), QString::fromLatin1(expected.displayName));
        EXPECT_EQ(SlideGuidance::entries().at(i).first, QString::fromLatin1(expected.key));

        const auto text = SlideGuidance::text(QString::fromLatin1(expected.key));
        ASSERT_TRUE(text.has_value());
        const QStringList lines = text->split(QLatin1Char('\n'));
        EXPECT_EQ(lines.at(0), QString::fromLatin1(expected.title));
        EXPECT_EQ(lines.at(1), QStringLiteral("Check these boxes:"));
        EXPECT_EQ(lines.mid(2, expected.checklist.size()), expected.checklist);
        EXPECT_FALSE(lines.at(2 + expected.checklist.size()).startsWith(QStringLiteral("* "))) << "checklist runs on";
        EXPECT_GT(text->size(), 900) << "guidance should carry real advice";
        // Compared in both directions: a type marked false must not contain the heading, so adding
        // mistakes to its guidance means changing its row too.
        EXPECT_EQ(text->contains(QStringLiteral("Avoid these mistakes investors hate")), expected.listsMistakes);
    }
    // An unknown key gives an empty optional, not an empty text, so callers have to check before
    // they dereference.
    EXPECT_FALSE(SlideGuidance::text(QStringLiteral("appendix")).has_value());
}

TEST(SlideGuidance, CoverMistakesAreNumberedWithTitles)
{
    const QString cover = *SlideGuidance::text(QStringLiteral("cover"));
    // Cuts off everything before the heading, so that numbered lines in earlier advice cannot
    // satisfy the pattern.
    const QString mistakes = cover.mid(cover.indexOf(QStringLiteral("Avoid these mistakes investors hate")));
    for (int number = 1; number <= 5; ++number) {
        // Asks for a line such as "1. Title: text". The title may hold neither a colon nor a line
        // break, and \S demands some text right after the colon and space.
        const QRegularExpression numbered(QStringLiteral("\n%1\\. [^:\n]+: \\S").arg(number));
        EXPECT_TRUE(numbered.match(mistakes).hasMatch()) << number;
    }
}

// The suite gives no name generator, so GoogleTest numbers these cases; the query printed on
// failure tells which one it was.
struct ScoreCase
{
    const char *slideType;
    const char *query;
    double score;
};

class SlideExpertScoreTest : public ::testing::TestWithParam<ScoreCase>
{
};

TEST_P(SlideExpertScoreTest, ScoresTheQuestion)
{
    // The expertise and knowledge base are placeholders and no service is passed, because the
    // score depends on the slide type and the question alone.
    const BaseSlideExpert expert(QString::fromLatin1(GetParam().slideType), QStringLiteral("e"), QStringLiteral("kb"));
    EXPECT_DOUBLE_EQ(expert.canHandle(QString::fromLatin1(GetParam().query)), GetParam().score) << GetParam().query;
}

// Four levels show here: 0.95 for go to market, spaced or hyphenated; 0.9 for the slide's own
// one-word name in any case; 0.8 for a related term such as tagline or CTO; 0.1 for no match.
// "business model feedback" reaches only 0.8, and the word "slide" counts for nothing. "appendix"
// has no guidance, yet its name still scores 0.9.
INSTANTIATE_TEST_SUITE_P(Questions, SlideExpertScoreTest,
                         ::testing::Values(ScoreCase{"problem", "How good is my problem slide?", 0.9},
                                           ScoreCase{"cover", "Check my tagline", 0.8},
                                           ScoreCase{"cover", "What about the slide?", 0.1},
                                           ScoreCase{"go_to_market", "Is my go to market plan clear?", 0.95},
                                           ScoreCase{"go_to_market", "Is my Go-To-Market slide ok?", 0.95},
                                           ScoreCase{"go_to_market", "How do we do sales?", 0.8},
                                           ScoreCase{"go_to_market", "What is our gtm?", 0.8},
                                           ScoreCase{"market", "What is my TAM?", 0.8},
                                           ScoreCase{"market", "Who is in the MARKET?", 0.9},
                                           ScoreCase{"business_model", "business model feedback", 0.8},
                                           ScoreCase{"team", "Should the CTO be listed?", 0.8},
                                           ScoreCase{"appendix", "appendix please", 0.9},
                                           ScoreCase{"appendix", "anything else", 0.1}));

TEST(BaseSlideExpert, PromptCarriesItsOwnGuidanceTheQuestionAndTheRules)
{
    // The type appears in two forms below: BUSINESS_MODEL in the opening sentence, and
    // Business_model, with only the first letter raised, in the knowledge heading. The underscore
    // stays in both.
    const BaseSlideExpert expert(QStringLiteral("business_model"), QStringLiteral("Knows pricing."), QStringLiteral("GUIDE TEXT"));
    const QString prompt = expert.buildPrompt(QStringLiteral("Is my pricing clear?"), contextWith());

    EXPECT_TRUE(prompt.startsWith(QStringLiteral(
        "You are a specialized pitch deck expert focusing specifically on the BUSINESS_MODEL SLIDE.\n\nYour Expertise:\nKnows pricing."
        "\n\nDetailed Knowledge Base for Business_model Slides:\nGUIDE TEXT\n\nUser's Question: Is my pricing clear?\n\n"
        "CRITICAL INSTRUCTIONS FOR SYSTEMATIC ANALYSIS:\n")));
    // Without history the prompt ends with the rules and a single line break, and the history
    // heading must be absent altogether.
    EXPECT_TRUE(prompt.endsWith(QStringLiteral("[2-3 most important specific actions to take]\n\n") + CommunicationRules::block() + QLatin1Char('\n')));
    EXPECT_FALSE(prompt.contains(QStringLiteral("Previous Conversation Context")));

    const QString withHistory = expert.buildPrompt(QStringLiteral("q"), contextWith(std::nullopt, QStringLiteral("earlier")));
    // History comes after the rules, two empty lines below them, under a heading that differs from
    // the one in the agent's comprehensive prompt.
    EXPECT_TRUE(withHistory.endsWith(CommunicationRules::block() + QStringLiteral("\n\n\nPrevious Conversation Context:\nearlier\n")));
}

class SlideExpertAnalyzeTest : public ::testing::Test
{
protected:
    // Declared before expert, whose initialiser calls fake.serviceFactory(); swapping the two
    // would use the fake before it is constructed.
    FakeAiService fake;
    BaseSlideExpert expert{QStringLiteral("business_model"), QStringLiteral("Expert analysis"),
                           *SlideGuidance::text(QStringLiteral("business_model")), fake.serviceFactory()};

    AgentResponse analyze(const ConversationContext &context)
    {
        return *runTask(expert.analyze(QStringLiteral("Is my pricing clear?"), context));
    }
};

TEST_F(SlideExpertAnalyzeTest, AnswersThroughTheResponsesApi)
{
    fake.enqueue(FakeAiService::responsesText(QStringLiteral("resp_bm"), {QStringLiteral("Show your prices.")}));
    const auto response = analyze(contextWith());

    // The question must be the one analyze() asks, since the expected prompt is built a second
    // time from it.
    EXPECT_EQ(fake.lastRequest().json.value("input").toString(), expert.buildPrompt(QStringLiteral("Is my pricing clear?"), contextWith()));
    EXPECT_EQ(response.content, QStringLiteral("Show your prices."));
    // The guide's name uses the same form as the prompt, Business_model, while agentUsed keeps the
    // raw key.
    EXPECT_EQ(response.sources, (QStringList{"Pitch Deck Guide - Business_model", "Slide Expert Analysis (Responses API)"}));
    EXPECT_DOUBLE_EQ(response.confidence, 0.9);
    EXPECT_EQ(response.agentUsed, QStringLiteral("slide_expert_business_model_responses_api"));
    EXPECT_EQ(response.responseId, QStringLiteral("resp_bm"));
}

TEST_F(SlideExpertAnalyzeTest, FallsBackToAVisionChatWhenTheResponsesApiFails)
{
    // Answers are handed out in order, so the error meets the Responses request and the text meets
    // the chat request that follows it.
    fake.enqueue({FakeAiService::error(500, "responses down"), FakeAiService::chatText(QStringLiteral("Fallback advice."))});
    const auto response = analyze(contextWith(QStringLiteral("SU1H")));

    EXPECT_EQ(fake.paths(), (QStringList{"/v1/responses", "/v1/chat/completions"}));
    // The user message is the second of the chat, and with an image its content is an array: the
    // image is the part at index 1.
    const QJsonArray userParts = fake.lastRequest().json.value("messages").toArray().at(1).toObject().value("content").toArray();
    // The context holds bare base64, and the data URL prefix is added when the request is built.
    EXPECT_EQ(userParts.at(1).toObject().value("image_url").toObject().value("url").toString(), QStringLiteral("data:image/jpeg;base64,SU1H"));
    EXPECT_EQ(response.content, QStringLiteral("Fallback advice."));
    EXPECT_EQ(response.sources, (QStringList{"Pitch Deck Guide - Business_model", "Slide Expert Analysis (Fallback)"}));
    // Slightly below the 0.9 of the Responses route, so a caller can tell the two apart by
    // confidence as well as by agentUsed.
    EXPECT_DOUBLE_EQ(response.confidence, 0.85);
    EXPECT_EQ(response.agentUsed, QStringLiteral("slide_expert_business_model_fallback"));
    // The chat route leaves no response id, so callers must not count on having one.
    EXPECT_FALSE(response.responseId.has_value());
}

TEST_F(SlideExpertAnalyzeTest, ApologisesWhenBothRequestsFail)
{
    // The second failure is no HTTP error: the chat request succeeds but its message has no
    // content, finished with "length". An answer without text must count as failed too.
    fake.enqueue({FakeAiService::error(500, "a"), FakeAiService::chatText(std::nullopt, QStringLiteral("length"))});
    const auto response = analyze(contextWith());

    EXPECT_EQ(fake.paths(), (QStringList{"/v1/responses", "/v1/chat/completions"}));
    // Without an image the content is a plain string and not an array of parts; for an array,
    // toString() would give an empty string and the comparison would fail.
    EXPECT_EQ(fake.lastRequest().json.value("messages").toArray().at(1).toObject().value("content").toString(),
              expert.buildPrompt(QStringLiteral("Is my pricing clear?"), contextWith()));
    // The apology names the slide by its raw key, underscore included.
    EXPECT_EQ(response.content,
              QStringLiteral("I apologize, but I'm having trouble analyzing your business_model slide right now. Please try again in a moment."));
    EXPECT_DOUBLE_EQ(response.confidence, 0.1);
    EXPECT_EQ(response.agentUsed, QStringLiteral("slide_expert_business_model_error"));
    EXPECT_TRUE(response.sources.isEmpty());
}

} // namespace
