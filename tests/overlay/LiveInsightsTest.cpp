// The live-insights agent against the fake AI service: what it sends, how it reads a table of
// answers, the fixed lists, and the relay of live-insight answers.
#include "fakes/FakeAiService.h"
#include "support/ConsoleCapture.h"
#include "support/RunTask.h"

#include "features/overlay/LiveInsightsAgent.h"
#include "features/overlay/LiveInsightsManager.h"
#include "features/overlay/LiveInsightsViewModel.h"
#include "platform/NotificationCenter.h"

#include <QJsonArray>

#include <gtest/gtest.h>

namespace {

// The answers queued in the fake and the check of the outgoing request share this one name, so
// both sides of the tool call are held to it.
const QString suggestionsFunctionName = QStringLiteral("generate_live_suggestions");

LiveInsightsAgent agentWithScreen(const FakeAiService &fake, std::optional<QString> screenshot = QStringLiteral("c2NyZWVu"))
{
    // The agent calls this lambda after the function has returned, so the text is held by value; a
    // reference to the parameter would dangle. A nullopt plays a capture that gave no picture.
    return LiveInsightsAgent(fake.serviceFactory(), [screenshot]() -> QCoro::Task<std::optional<QString>> { co_return screenshot; });
}

// Leaves out ids, icons and types, so a comparison through it proves the number, order and titles
// of suggestions and nothing more. Types are checked in LiveInsightsParseTypes.
QStringList titles(const QList<LiveInsightSuggestion> &suggestions)
{
    QStringList result;
    for (const auto &suggestion : suggestions)
        result.append(suggestion.title);
    return result;
}

TEST(LiveInsightsAgentTest, SendsTheFunctionWithAnItemSchemaAndRoomForFourSuggestions)
{
    FakeAiService fake;
    fake.enqueue(FakeAiService::chatToolCall(suggestionsFunctionName, QStringLiteral(R"({"suggestions": []})")));
    const auto suggestions = runTask(agentWithScreen(fake).analyzeCurrentContext());
    ASSERT_TRUE(suggestions);
    const QJsonObject body = fake.lastRequest().json;
    EXPECT_EQ(fake.lastRequest().path, QStringLiteral("/v1/chat/completions"));
    // Compared with the agent's own constant: a changed limit still passes, a limit missing from
    // the request does not.
    EXPECT_EQ(body[QStringLiteral("max_completion_tokens")].toInteger(), LiveInsightsAgent::suggestionsTokenLimit);
    EXPECT_EQ(body[QStringLiteral("tool_choice")].toString(), QStringLiteral("auto"));
    // A missing key or index in Qt's JSON reads as an undefined value and then as an empty object,
    // so a changed request shape fails the expectations below instead of crashing.
    const QJsonObject function = body[QStringLiteral("tools")][0][QStringLiteral("function")].toObject();
    EXPECT_EQ(function[QStringLiteral("name")].toString(), suggestionsFunctionName);
    const QJsonObject property = function[QStringLiteral("parameters")][QStringLiteral("properties")][QStringLiteral("suggestions")].toObject();
    EXPECT_EQ(property[QStringLiteral("type")].toString(), QStringLiteral("array"));
    EXPECT_FALSE(property.contains(QStringLiteral("enum")));
    const QJsonObject items = property[QStringLiteral("items")].toObject();
    EXPECT_EQ(items[QStringLiteral("type")].toString(), QStringLiteral("object"));
    // An item has to declare and require all four fields. The parse cases below match this: an
    // element without its icon or its type is dropped.
    for (const char *field : {"id", "icon", "title", "type"}) {
        EXPECT_EQ(items[QStringLiteral("properties")][QLatin1String(field)][QStringLiteral("type")].toString(), QStringLiteral("string"));
        EXPECT_TRUE(items[QStringLiteral("required")].toArray().contains(QLatin1String(field)));
    }
    EXPECT_EQ(function[QStringLiteral("parameters")][QStringLiteral("required")].toArray(), QJsonArray{QStringLiteral("suggestions")});
    const QJsonArray messages = body[QStringLiteral("messages")].toArray();
    ASSERT_EQ(messages.size(), 2);
    // The instruction comes first, the request about the picture second. Here just the opening
    // words are pinned, so the rest of the instruction can be reworded without touching this test.
    EXPECT_TRUE(messages[0][QStringLiteral("content")].toString().startsWith(
        QStringLiteral("You are an intelligent live insights agent that analyzes what the user is currently viewing")));
    EXPECT_EQ(messages[1][QStringLiteral("content")].toString(), QStringLiteral("Please analyze this screenshot and generate contextual suggestions."));
}

struct SuggestionsCase
{
    // Becomes part of the test's name, so it must be unique and hold nothing but letters, digits
    // and underscores.
    const char *name;
    const char *arguments;
    QStringList expectedTitles; // empty: the fallback list
    // Four cases end in the same fallback titles. This line tells which path led there: no usable
    // element, a wrong shape, or text that is not JSON.
    const char *line;           // a console line the case prints
};

class LiveInsightsParseTest : public ::testing::TestWithParam<SuggestionsCase>
{
};

TEST_P(LiveInsightsParseTest, ReadsTheAnswer)
{
    FakeAiService fake;
    fake.enqueue(FakeAiService::chatToolCall(suggestionsFunctionName, QString::fromUtf8(GetParam().arguments)));
    // Has to exist before the agent runs, since the lines are printed during the analysis.
    ConsoleCapture console;
    const auto suggestions = runTask(agentWithScreen(fake).analyzeCurrentContext());
    ASSERT_TRUE(suggestions);
    // An empty expectation means the default list, so a case cannot ask for a result without
    // suggestions.
    const QStringList expected = GetParam().expectedTitles.isEmpty() ? titles(LiveInsightSuggestion::defaultSuggestions())
                                                                     : GetParam().expectedTitles;
    EXPECT_EQ(titles(*suggestions), expected);
    EXPECT_TRUE(console.text().contains(QString::fromUtf8(GetParam().line))) << console.text().toStdString();
}

// In IncompleteElementSkipped the second element has no icon, so one of two remains and the line
// counts 1. In OnlyElementLacksType nothing remains: the line counts 0 and the fallback list takes
// over. An unknown type such as "bogus" does not cost an element its place, while a wrong outer
// shape gives up the whole answer.
INSTANTIATE_TEST_SUITE_P(
    Answers, LiveInsightsParseTest,
    ::testing::Values(
        SuggestionsCase{"Two", R"({"suggestions":[{"id":"a","icon":"x","title":"One?","type":"strategic"},{"id":"b","icon":"y","title":"Two?","type":"bogus"}]})",
                  {QStringLiteral("One?"), QStringLiteral("Two?")}, "✅ LiveInsightsAgent: Generated 2 contextual suggestions"},
        SuggestionsCase{"IncompleteElementSkipped", R"({"suggestions":[{"id":"a","icon":"x","title":"Kept","type":"technical"},{"id":"b","title":"Lost","type":"technical"}]})",
                  {QStringLiteral("Kept")}, "Generated 1 contextual suggestions"},
        SuggestionsCase{"OnlyElementLacksType", R"({"suggestions":[{"id":"a","icon":"x","title":"No type"}]})", {},
                  "✅ LiveInsightsAgent: Generated 0 contextual suggestions"},
        SuggestionsCase{"TopLevelArray", R"([{"id":"a","icon":"x","title":"t","type":"technical"}])", {},
                  "⚠️ LiveInsightsAgent: Failed to parse suggestions, using defaults"},
        SuggestionsCase{"SuggestionsIsAString", R"({"suggestions":"none"})", {}, "⚠️ LiveInsightsAgent: Failed to parse suggestions, using defaults"},
        SuggestionsCase{"NotJson", "I suggest asking about the chart", {}, "❌ LiveInsightsAgent: Error analyzing screen: "}),
    [](const auto &info) { return std::string(info.param.name); });

// Calls the parser directly, without the fake, because the types do not show in the titles
// compared above. The misspelt "stratgic" keeps its element and turns it Conversational.
TEST(LiveInsightsParseTypes, KeepsKnownTypesAndReadsOthersAsConversational)
{
    std::optional<Failure> notJson;
    const auto parsed = LiveInsightsAgent::parseSuggestions(
        QStringLiteral(R"({"suggestions":[{"id":"a","icon":"x","title":"t","type":"strategic"},{"id":"b","icon":"y","title":"u","type":"stratgic"}]})"),
        &notJson);
    ASSERT_TRUE(parsed);
    // Stops the test here if an element was dropped, because at() must not be called past the end.
    ASSERT_EQ(parsed->size(), 2);
    EXPECT_EQ(parsed->at(0).type, LiveInsightSuggestion::SuggestionType::Strategic);
    EXPECT_EQ(parsed->at(1).type, LiveInsightSuggestion::SuggestionType::Conversational);
}

TEST(LiveInsightsAgentTest, AFailedCaptureOrRequestGivesTheFallbackList)
{
    FakeAiService fake;
    const auto withoutScreen = runTask(agentWithScreen(fake, std::nullopt).analyzeCurrentContext());
    ASSERT_TRUE(withoutScreen);
    EXPECT_EQ(*withoutScreen, LiveInsightSuggestion::defaultSuggestions());
    // This holds because nothing has used the fake yet; the half of the test that does send a
    // request has to stay below.
    EXPECT_TRUE(fake.requests().isEmpty()) << "no request without a picture";

    fake.enqueue(FakeAiService::error(400, R"({"error":"bad"})"));
    // Compares whole suggestions, not just titles. An empty optional from runTask is unequal to
    // the list too, so a task without a result also fails.
    EXPECT_EQ(runTask(agentWithScreen(fake).analyzeCurrentContext()), LiveInsightSuggestion::defaultSuggestions());
}

TEST(LiveInsightsViewModelTest, StartsWithTheInitialListAndPublishesTheAnalysis)
{
    FakeAiService fake;
    LiveInsightsViewModel model(agentWithScreen(fake));
    EXPECT_EQ(titles(model.suggestions()), titles(LiveInsightSuggestion::initialSuggestions()));
    fake.enqueue(FakeAiService::chatToolCall(suggestionsFunctionName,
                                             QStringLiteral(R"({"suggestions":[{"id":"a","icon":"x","title":"Fresh?","type":"analytical"}]})")));
    model.analyzeCurrentContext();
    // Read before the event loop turns again: the flag must already be set when the call returns,
    // or the wait below could end before the analysis began.
    EXPECT_TRUE(model.isAnalyzing());
    // Three is the length of the initial list. Clearing the rows at the start of an analysis would
    // fail here.
    EXPECT_EQ(model.suggestions().size(), 3) << "the rows stay while analysing";
    ASSERT_TRUE(waitFor([&] { return !model.isAnalyzing(); }));
    EXPECT_EQ(titles(model.suggestions()), QStringList{QStringLiteral("Fresh?")});

    QVariantMap posted;
    QObject receiver;
    NotificationCenter::shared().observe(QStringLiteral("PopulateChatInput"), &receiver, [&](const QVariantMap &info) { posted = info; });
    // The suggestion comes from the initial list although the model now holds "Fresh?", so it need
    // not be among the current rows. The text is read right after the call, so the notification
    // has to be delivered before executeSuggestion returns.
    model.executeSuggestion(LiveInsightSuggestion::initialSuggestions().at(2));
    EXPECT_EQ(posted.value(QStringLiteral("text")).toString(), QStringLiteral("Fact-check recent statements"));
}

struct RelayCase
{
    // Passed on as the notification's payload; keys may be absent and values may have the wrong
    // type.
    QVariantMap info;
    const char *context; // nullptr: nothing is posted
};

class LiveInsightsRelayTest : public ::testing::TestWithParam<RelayCase>
{
};

TEST_P(LiveInsightsRelayTest, RelaysAStringAnswerWithItsLabel)
{
    // An optional, so that "nothing was posted" can be told from a post with an empty map.
    std::optional<QVariantMap> posted;
    QObject receiver;
    NotificationCenter::shared().observe(QStringLiteral("ShowChatResponse"), &receiver, [&](const QVariantMap &info) { posted = info; });
    LiveInsightsManager::shared().handleLiveInsightResponse(GetParam().info);
    // Leaves before the checks below, which need both a posted map and a context string.
    if (!GetParam().context) {
        EXPECT_FALSE(posted);
        return;
    }
    ASSERT_TRUE(posted);
    EXPECT_EQ(posted->value(QStringLiteral("context")).toString(), QString::fromUtf8(GetParam().context));
    EXPECT_EQ(posted->value(QStringLiteral("response")).toString(), QStringLiteral("R"));
}

// The label takes the suggestion first, then the query, then a fixed text: with both "S" and "Q"
// present it reads "Live Insight: S", with neither "Live Insight: Live Insight". A response that
// is the number 5, or absent, posts nothing. The tests are named by index, Case0 to Case4, so a
// case inserted in the middle renames those after it.
INSTANTIATE_TEST_SUITE_P(
    Infos, LiveInsightsRelayTest,
    ::testing::Values(RelayCase{{{QStringLiteral("response"), QStringLiteral("R")}, {QStringLiteral("query"), QStringLiteral("Q")}}, "Live Insight: Q"},
                      RelayCase{{{QStringLiteral("response"), QStringLiteral("R")},
                                 {QStringLiteral("suggestion"), QStringLiteral("S")},
                                 {QStringLiteral("query"), QStringLiteral("Q")}},
                                "Live Insight: S"},
                      RelayCase{{{QStringLiteral("response"), QStringLiteral("R")}}, "Live Insight: Live Insight"},
                      RelayCase{{{QStringLiteral("response"), 5}}, nullptr},
                      RelayCase{{}, nullptr}),
    [](const auto &info) { return "Case" + std::to_string(info.index); });

} // namespace
