// The command bar's query engine against the fake AI service: classification and routing, the
// Responses API thread across questions and clears, the general chat's fallbacks, the answer's
// decoration, consent to screen sharing, and questions that a clear or a newer question replaced.
#include "fakes/FakeAiService.h"
#include "support/ConsoleCapture.h"
#include "support/RunTask.h"

#include "features/overlay/ChatHistoryManager.h"
#include "features/overlay/FrostedCommandBarViewModel.h"
#include "features/overlay/ScreenSharingConsent.h"
#include "platform/DelayScale.h"
#include "platform/SystemLog.h"

#include <QTest>

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

const QString classifierName = QStringLiteral("classify_pitch_deck_question");

FakeAiService::Reply verdict(bool pitchDeck)
{
    return FakeAiService::chatToolCall(classifierName, QStringLiteral(R"({"isPitchDeckRelated": %1, "confidence": 0.1, "reasoning": "r"})")
                                                           .arg(pitchDeck ? QStringLiteral("true") : QStringLiteral("false")));
}

class CommandBarEngineTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        DelayScale::setFactor(0.01);
        ScreenSharingConsent::setGranted(true);
    }

    void TearDown() override
    {
        ScreenSharingConsent::setGranted(false);
        DelayScale::setFactor(1.0);
    }

    std::unique_ptr<FrostedCommandBarViewModel> makeEngine()
    {
        FrostedCommandBarViewModel::Environment environment;
        // Delays shrink a hundredfold; the requests' time-out must not.
        environment.openAIService = m_fake.serviceFactory(std::chrono::seconds(500));
        environment.captureScreenshot = [this]() -> QCoro::Task<std::optional<QString>> { co_return m_screenshot; };
        environment.routeToAgents = [this](QString question, ConversationContext context) -> QCoro::Task<AgentResponse> {
            m_agentQuestions.append(question);
            m_agentContexts.append(context);
            co_return m_agentAnswer;
        };
        environment.showPanel = [this](bool activate) { m_panelShows.append(activate); };
        environment.showLiveInsights = [this](bool shown) { m_liveInsights.append(shown); };
        auto engine = std::make_unique<FrostedCommandBarViewModel>(environment);
        engine->setConsentPrompt([this](QString question) -> QCoro::Task<bool> {
            m_consentQuestions.append(question);
            co_return m_consentAnswer;
        });
        return engine;
    }

    // Submits the question and waits for its answer (or failure) to be shown.
    static void ask(FrostedCommandBarViewModel &engine, const QString &question)
    {
        engine.setAskText(question);
        engine.submitQuery();
        ASSERT_TRUE(waitFor([&] { return !engine.isLoading(); })) << "the question was answered";
    }

    QList<FakeAiService::RecordedRequest> requestsTo(const QString &path) const
    {
        QList<FakeAiService::RecordedRequest> found;
        for (const auto &request : m_fake.requests()) {
            if (request.path == path)
                found.append(request);
        }
        return found;
    }

    FakeAiService m_fake;
    std::optional<QString> m_screenshot = QStringLiteral("c2NyZWVu");
    AgentResponse m_agentAnswer{QStringLiteral("Deck advice"), {QStringLiteral("Pitch Deck Guide")}, 0.876,
                                QStringLiteral("pitch_deck_expert"), 0.5, std::nullopt};
    QStringList m_agentQuestions;
    QList<ConversationContext> m_agentContexts;
    QList<bool> m_panelShows;
    QList<bool> m_liveInsights;
    QStringList m_consentQuestions;
    bool m_consentAnswer = true;
};

struct RoutingCase
{
    const char *name;
    FakeAiService::Reply classification;
    bool toAgents;
};

class CommandBarRoutingTest : public CommandBarEngineTest, public ::testing::WithParamInterface<RoutingCase>
{
};

TEST_P(CommandBarRoutingTest, OnlyAClearTrueVerdictGoesToThePitchDeckExpert)
{
    auto engine = makeEngine();
    m_fake.enqueue(GetParam().classification);
    if (!GetParam().toAgents)
        m_fake.enqueue(FakeAiService::responsesText(QStringLiteral("resp_1"), {QStringLiteral("General answer")}));
    ask(*engine, QStringLiteral("How is my cover slide?"));

    EXPECT_EQ(m_agentQuestions.size(), GetParam().toAgents ? 1 : 0);
    EXPECT_EQ(requestsTo(QStringLiteral("/v1/responses")).size(), GetParam().toAgents ? 0 : 1);
    const QString expected = GetParam().toAgents ? QStringLiteral("Deck advice") : QStringLiteral("General answer");
    EXPECT_TRUE(engine->responseText().startsWith(expected)) << engine->responseText().toStdString();
    const auto classification = requestsTo(QStringLiteral("/v1/chat/completions")).constFirst().json;
    EXPECT_EQ(classification[QStringLiteral("tools")][0][QStringLiteral("function")][QStringLiteral("name")].toString(), classifierName);
    EXPECT_EQ(classification[QStringLiteral("messages")][1][QStringLiteral("content")].toString(),
              QStringLiteral("Please classify this question: \"How is my cover slide?\""));
}

INSTANTIATE_TEST_SUITE_P(
    Verdicts, CommandBarRoutingTest,
    ::testing::Values(RoutingCase{"TrueWithLowConfidence", verdict(true), true},
                      RoutingCase{"False", verdict(false), false},
                      RoutingCase{"NotJson", FakeAiService::chatText(QStringLiteral("It is about decks")), false},
                      RoutingCase{"MissingKey", FakeAiService::chatToolCall(classifierName, QStringLiteral(R"({"isPitchDeckRelated": true})")), false},
                      RoutingCase{"WrongType", FakeAiService::chatToolCall(classifierName,
                                                                           QStringLiteral(R"({"isPitchDeckRelated": "yes", "confidence": 1, "reasoning": ""})")),
                                  false},
                      RoutingCase{"ServiceError", FakeAiService::error(500, "{}"), false}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(CommandBarEngineTest, TheThreadContinuesAcrossQuestionsAndStartsAfreshAfterAClear)
{
    auto engine = makeEngine();
    m_fake.enqueue({verdict(false), FakeAiService::responsesText(QStringLiteral("resp_one"), {QStringLiteral("First")})});
    ask(*engine, QStringLiteral("What is this?"));
    EXPECT_FALSE(requestsTo(QStringLiteral("/v1/responses")).constLast().json.contains(QStringLiteral("previous_response_id")));
    EXPECT_EQ(engine->currentResponseId(), QStringLiteral("resp_one"));

    m_fake.enqueue({verdict(false), FakeAiService::responsesText(QStringLiteral("resp_two"), {QStringLiteral("Second")})});
    ask(*engine, QStringLiteral("And this?"));
    EXPECT_EQ(requestsTo(QStringLiteral("/v1/responses")).constLast().json[QStringLiteral("previous_response_id")].toString(),
              QStringLiteral("resp_one"));
    EXPECT_EQ(engine->conversationContext(), QStringLiteral("Previous Q: And this?\nPrevious A: Second\n\n"));
    EXPECT_EQ(engine->conversationStatus(), QStringLiteral("Active conversation (Response ID: resp_two...)"));

    // A pitch-deck answer without a response id of its own is brought into the thread.
    m_fake.enqueue({verdict(true), FakeAiService::responsesText(QStringLiteral("resp_three"), {QStringLiteral("Noted")})});
    ask(*engine, QStringLiteral("My deck?"));
    EXPECT_TRUE(m_agentContexts.constLast().conversationHistory.startsWith(QStringLiteral("Previous Q: And this?")));
    const QJsonObject continuation = requestsTo(QStringLiteral("/v1/responses")).constLast().json;
    EXPECT_EQ(continuation[QStringLiteral("previous_response_id")].toString(), QStringLiteral("resp_two"));
    EXPECT_TRUE(continuation[QStringLiteral("input")].toString().startsWith(
        QStringLiteral("Continue the conversation. The user just asked: \"My deck?\"\n\nI provided this response (from pitch_deck_expert)")));
    EXPECT_EQ(engine->currentResponseId(), QStringLiteral("resp_three"));

    const QString session = engine->sessionId();
    engine->clearResponse();
    EXPECT_NE(engine->sessionId(), session);
    EXPECT_FALSE(engine->currentResponseId());
    m_fake.enqueue({verdict(false), FakeAiService::responsesText(QStringLiteral("resp_four"), {QStringLiteral("Fresh")})});
    ask(*engine, QStringLiteral("New topic"));
    EXPECT_FALSE(requestsTo(QStringLiteral("/v1/responses")).constLast().json.contains(QStringLiteral("previous_response_id")));
}

TEST_F(CommandBarEngineTest, TheGeneralChatFallsBackToAChatCompletionAndThenToAnApology)
{
    auto engine = makeEngine();
    m_fake.enqueue({verdict(false), FakeAiService::error(500, "{}"), FakeAiService::chatText(QStringLiteral("From the fallback"))});
    ask(*engine, QStringLiteral("Hello?"));
    EXPECT_EQ(engine->responseText(), QStringLiteral("From the fallback\n\n📚 Knowledge Sources:\n• General AI Assistant\n\n"
                                                     "🤖 Answered by: General Assistant (Confidence: 80%)"));
    EXPECT_FALSE(engine->currentResponseId()) << "a fallback answer has no thread to join";
    const qsizetype requestsBefore = m_fake.requests().size();

    m_fake.enqueue({verdict(false), FakeAiService::error(500, "{}"), FakeAiService::error(500, "{}")});
    ask(*engine, QStringLiteral("Again?"));
    EXPECT_EQ(engine->responseText(), QStringLiteral("I apologize, but I encountered an error while processing your question. Please try again."
                                                     "\n\n🤖 Answered by: General Assistant (Confidence: 10%)"));
    EXPECT_EQ(m_fake.requests().size(), requestsBefore + 3) << "no integration request without a thread";
}

TEST_F(CommandBarEngineTest, AFallbackAnswerJoinsAnExistingThreadWithOneRequest)
{
    auto engine = makeEngine();
    m_fake.enqueue({verdict(false), FakeAiService::responsesText(QStringLiteral("resp_one"), {QStringLiteral("First")})});
    ask(*engine, QStringLiteral("One"));
    m_fake.enqueue({verdict(false), FakeAiService::error(500, "{}"), FakeAiService::chatText(QStringLiteral("Fallback")),
                    FakeAiService::responsesText(QStringLiteral("resp_joined"), {QStringLiteral("ok")})});
    ask(*engine, QStringLiteral("Two"));
    EXPECT_EQ(m_fake.pendingReplies(), 0);
    EXPECT_EQ(engine->currentResponseId(), QStringLiteral("resp_joined"));
    EXPECT_EQ(engine->conversationContext(), QStringLiteral("Previous Q: Two\nPrevious A: Fallback\n\n"));
}

struct DecorationCase
{
    QStringList sources;
    double confidence;
    const char *agent;
    const char *expected;
};

class AnswerDecorationTest : public ::testing::TestWithParam<DecorationCase>
{
};

TEST_P(AnswerDecorationTest, ShowsSourcesAgentAndConfidence)
{
    const AgentResponse response{QStringLiteral("Answer"), GetParam().sources, GetParam().confidence, QString::fromUtf8(GetParam().agent), 0,
                                 std::nullopt};
    EXPECT_EQ(FrostedCommandBarViewModel::decoratedAnswer(response), QString::fromUtf8(GetParam().expected));
}

INSTANTIATE_TEST_SUITE_P(
    Answers, AnswerDecorationTest,
    ::testing::Values(DecorationCase{{}, 0.1, "general_chat_error", "Answer\n\n🤖 Answered by: General Assistant (Confidence: 10%)"},
                      DecorationCase{{QStringLiteral("A"), QStringLiteral("B")}, 0.876, "pitch deck EXPERT",
                                     "Answer\n\n📚 Knowledge Sources:\n• A\n• B\n\n🤖 Answered by: Pitch Deck Expert (Confidence: 88%)"},
                      DecorationCase{{QStringLiteral("Guide")}, 0.9, "slide_expert_cover_responses_api",
                                     "Answer\n\n📚 Knowledge Sources:\n• Guide\n\n🤖 Answered by: Slide Expert Cover (Confidence: 90%)"},
                      DecorationCase{{}, 1.0, "a\tb", "Answer\n\n🤖 Answered by: A\tB (Confidence: 100%)"},
                      DecorationCase{{}, 0.1, "general_fallback", "Answer\n\n🤖 Answered by: General Assistant (Confidence: 10%)"},
                      DecorationCase{{}, 0.85, "slide_expert_problem_fallback", "Answer\n\n🤖 Answered by: Slide Expert Problem (Confidence: 85%)"},
                      DecorationCase{{QStringLiteral("Pitch Deck Guide - Traction"), QStringLiteral("Slide Expert Analysis (Responses API)")}, 0.9,
                                     "slide_expert_traction_responses_api",
                                     "Answer\n\n📚 Knowledge Sources:\n• Pitch Deck Guide - Traction\n• Slide Expert Analysis\n\n"
                                     "🤖 Answered by: Slide Expert Traction (Confidence: 90%)"},
                      DecorationCase{{QStringLiteral("Embedded Pitch Deck Knowledge"), QStringLiteral("slideGuidance Best Practices (Responses API)")},
                                     0.9, "pitch_deck_expert_responses_api",
                                     "Answer\n\n📚 Knowledge Sources:\n• Embedded Pitch Deck Knowledge\n• Slide Guidance Best Practices\n\n"
                                     "🤖 Answered by: Pitch Deck Expert (Confidence: 90%)"}),
    [](const auto &info) { return "Case" + std::to_string(info.index); });

TEST_F(CommandBarEngineTest, AnAnswerIsRecordedPlainAndTheQuestionShortened)
{
    auto engine = makeEngine();
    const qsizetype before = ChatHistoryManager::shared().conversations().size();
    const QString question = QString(60, QLatin1Char('q'));
    m_fake.enqueue(verdict(true));
    engine->setAskText(question);
    engine->submitQuery();
    EXPECT_EQ(engine->currentQuestion(), question) << "the whole question while loading";
    ASSERT_TRUE(waitFor([&] { return !engine->isLoading(); }));
    EXPECT_EQ(engine->currentQuestion(), question.left(50));
    ASSERT_EQ(ChatHistoryManager::shared().conversations().size(), before + 1);
    const ChatConversation &recorded = ChatHistoryManager::shared().conversations().constLast();
    ASSERT_EQ(recorded.messages.size(), 2);
    EXPECT_EQ(recorded.messages[0].content, question);
    EXPECT_TRUE(recorded.messages[0].isUser);
    EXPECT_EQ(recorded.messages[1].content, QStringLiteral("Deck advice"));
    EXPECT_FALSE(recorded.messages[1].isUser);
}

TEST_F(CommandBarEngineTest, ABlankQuestionChangesNothing)
{
    auto engine = makeEngine();
    engine->setAskText(QStringLiteral("  \n "));
    engine->submitQuery();
    EXPECT_FALSE(engine->isLoading());
    EXPECT_FALSE(engine->showResponse());
    EXPECT_TRUE(m_fake.requests().isEmpty());
}

TEST_F(CommandBarEngineTest, AMissingScreenshotFailsTheQuestionWithoutRecordingIt)
{
    m_screenshot.reset();
    auto engine = makeEngine();
    const qsizetype before = ChatHistoryManager::shared().conversations().size();
    ask(*engine, QStringLiteral("What is this?"));
    EXPECT_EQ(engine->responseText(), QStringLiteral("I encountered an error while analyzing your request. Please try again."));
    EXPECT_TRUE(engine->showResponse());
    EXPECT_EQ(ChatHistoryManager::shared().conversations().size(), before);
    const qsizetype shows = m_panelShows.size();
    QTest::qWait(50);
    EXPECT_EQ(m_panelShows.size(), shows) << "the visibility timer stopped";
}

TEST_F(CommandBarEngineTest, WithoutConsentNothingIsCapturedAndTheNextQuestionAsksAgain)
{
    ScreenSharingConsent::setGranted(false);
    m_consentAnswer = false;
    auto engine = makeEngine();
    ask(*engine, QStringLiteral("What is this?"));
    EXPECT_EQ(engine->responseText(), ScreenSharingConsent::declinedAnswer());
    EXPECT_TRUE(m_fake.requests().isEmpty());
    ASSERT_EQ(m_consentQuestions.size(), 1);
    EXPECT_TRUE(m_consentQuestions[0].contains(QStringLiteral("127.0.0.1"))) << "names the service's host";
    EXPECT_FALSE(ScreenSharingConsent::isGranted());

    m_consentAnswer = true;
    m_fake.enqueue(verdict(true));
    ask(*engine, QStringLiteral("And now?"));
    EXPECT_EQ(m_consentQuestions.size(), 2);
    EXPECT_TRUE(ScreenSharingConsent::isGranted());
    EXPECT_TRUE(engine->responseText().startsWith(QStringLiteral("Deck advice")));
    m_fake.enqueue(verdict(true));
    ask(*engine, QStringLiteral("Once more?"));
    EXPECT_EQ(m_consentQuestions.size(), 2) << "the answer is kept";
}

TEST_F(CommandBarEngineTest, AClearDuringLoadingDropsTheAnswerAndLetsAskWorkAgain)
{
    auto engine = makeEngine();
    m_fake.enqueue({verdict(false), FakeAiService::slow(FakeAiService::responsesText(QStringLiteral("resp_late"), {QStringLiteral("Late")}), 300ms)});
    engine->setAskText(QStringLiteral("Slow one"));
    engine->submitQuery();
    ASSERT_TRUE(waitFor([&] { return engine->loadingText() == QStringLiteral("Thinking about your question..."); }));
    engine->clearResponse();
    EXPECT_FALSE(engine->isLoading());
    EXPECT_FALSE(engine->showResponse());
    ASSERT_TRUE(waitFor([&] { return m_fake.pendingReplies() == 0; }));
    QTest::qWait(400);
    EXPECT_TRUE(engine->responseText().isEmpty());
    EXPECT_FALSE(engine->showResponse());
    EXPECT_FALSE(engine->currentResponseId()) << "the dropped answer did not join the conversation";
    EXPECT_TRUE(engine->conversationContext().isEmpty());

    engine->showAskInput();
    EXPECT_TRUE(engine->showInputInResponse());
    EXPECT_EQ(m_liveInsights, (QList<bool>{false, true}));
    EXPECT_TRUE(m_panelShows.constLast()) << "Ask takes the keyboard";
    EXPECT_FALSE(m_panelShows.constFirst()) << "a question only raises the panel";
}

TEST_F(CommandBarEngineTest, OfTwoQuestionsInFlightOnlyTheNewerOnePublishes)
{
    auto engine = makeEngine();
    m_fake.enqueue({verdict(false), FakeAiService::slow(FakeAiService::responsesText(QStringLiteral("resp_old"), {QStringLiteral("Old")}), 300ms)});
    engine->setAskText(QStringLiteral("First"));
    engine->submitQuery();
    ASSERT_TRUE(waitFor([&] { return m_fake.requests().size() == 2; }));
    m_fake.enqueue({verdict(false), FakeAiService::responsesText(QStringLiteral("resp_new"), {QStringLiteral("New")})});
    engine->setAskText(QStringLiteral("Second"));
    engine->submitQuery();
    ASSERT_TRUE(waitFor([&] { return !engine->isLoading(); }));
    ASSERT_TRUE(waitFor([&] { return m_fake.pendingReplies() == 0; }));
    QTest::qWait(400);
    EXPECT_TRUE(engine->responseText().startsWith(QStringLiteral("New"))) << engine->responseText().toStdString();
    EXPECT_EQ(engine->currentResponseId(), QStringLiteral("resp_new"));
    EXPECT_EQ(engine->conversationContext(), QStringLiteral("Previous Q: Second\nPrevious A: New\n\n"));
}

TEST_F(CommandBarEngineTest, QuestionsAndAnswersGoToTheConsoleOnly)
{
    auto engine = makeEngine();
    ConsoleCapture console;
    m_fake.enqueue(verdict(true));
    ask(*engine, QStringLiteral("Secret plan?"));
    EXPECT_TRUE(console.text().contains(QStringLiteral("❓ USER QUESTION: 'Secret plan?'")));
    for (const LogEntry &entry : SystemLog::shared().entries()) {
        EXPECT_FALSE(entry.message.contains(QStringLiteral("Secret plan"))) << entry.message.toStdString();
        EXPECT_FALSE(entry.message.contains(QStringLiteral("Deck advice"))) << entry.message.toStdString();
    }
}

} // namespace
