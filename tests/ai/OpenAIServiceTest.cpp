// The AI client against the fake service: what each call sends, how answers are read, and
// how every kind of failure is reported.
#include "fakes/FakeAiService.h"
#include "support/RunTask.h"

#include "platform/AppSettings.h"
#include "platform/DelayScale.h"
#include "platform/SystemLog.h"
#include "services/ai/CommunicationRules.h"
#include "services/ai/OpenAIService.h"

#include <QJsonArray>
#include <QScopeGuard>

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

// Each helper runs one service call to its end and returns the result. Tests queue replies on the
// fake first, call a helper, then read what the fake recorded. The fake is declared before the
// service because the service is configured from it. Tests that need other settings assign a new
// service to the member, and the helpers then use that one.
class OpenAIServiceTest : public ::testing::Test
{
protected:
    FakeAiService fake;
    OpenAIService service = fake.service();

    OpenAIResult<QString> prompt(const QString &text = QStringLiteral("Write a greeting"))
    {
        return *runTask(service.sendPromptRequest(text));
    }

    OpenAIResult<QString> vision(const QString &text = QStringLiteral("What is on screen?"))
    {
        // The screenshot is passed as text that is already encoded, and it turns up unchanged at
        // the end of the data URL in the request.
        return *runTask(service.sendVisionRequest(text, QStringLiteral("QUJD")));
    }

    OpenAIService::FunctionDefinition classifyFunction() const
    {
        OpenAIService::FunctionDefinition function;
        function.name = QStringLiteral("classify_question");
        function.description = QStringLiteral("Sort the question");
        // The three values are the type, the description and the allowed values, which become
        // "type", "description" and "enum" in the tool's schema.
        function.parameters.properties.insert(QStringLiteral("intent"),
                                              {QStringLiteral("string"), QStringLiteral("The intent"),
                                               QStringList{QStringLiteral("deck"), QStringLiteral("other")}});
        function.parameters.required = {QStringLiteral("intent")};
        return function;
    }

    OpenAIResult<QString> functionCall()
    {
        // The list holds a single user message and no system message, so a test can see whether
        // the service adds anything of its own.
        const QList<OpenAIService::ChatMessage> messages = {{QStringLiteral("user"), QStringLiteral("Is my deck good?")}};
        return *runTask(service.sendFunctionCallRequest(messages, classifyFunction()));
    }

    // Without a previous id the request must leave the member out altogether rather than send it
    // empty or null.
    OpenAIResult<OpenAIService::ResponsesAPIResponse> respond(std::optional<QString> previous = std::nullopt)
    {
        return *runTask(service.createResponse(QStringLiteral("Hello"), previous));
    }
};

TEST_F(OpenAIServiceTest, PromptRequestSendsTheTemplatePromptAndTheCompletionTokenLimit)
{
    // The blank space around the text must go while the line break inside it stays, so a plain
    // trim is right and collapsing white space would be wrong.
    fake.enqueue(FakeAiService::chatText(QStringLiteral("\n\n  Hi there,\nwelcome.  \n")));
    // The quotes and the line break in the prompt must survive JSON encoding. The last check of
    // this test compares them after decoding.
    const auto result = prompt(QStringLiteral("Say \"hi\"\nplease"));

    ASSERT_TRUE(result.ok()) << result.error().description().toStdString();
    EXPECT_EQ(result.value(), QStringLiteral("Hi there,\nwelcome."));

    const auto request = fake.lastRequest();
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.path, QStringLiteral("/v1/chat/completions"));
    EXPECT_EQ(request.header("authorization"), QByteArray("Bearer ") + FakeAiService::testApiKey);
    EXPECT_EQ(request.header("content-type"), "application/json");
    EXPECT_EQ(request.json.value("model").toString(), QStringLiteral("gpt-5-mini"));
    EXPECT_EQ(request.json.value("max_completion_tokens").toInt(), 500);
    // The prompt call sends one kind of token limit and no tool members, since tools belong to the
    // function call request.
    EXPECT_FALSE(request.json.contains("max_tokens"));
    EXPECT_FALSE(request.json.contains("tools"));
    EXPECT_FALSE(request.json.contains("tool_choice"));
    const QJsonArray messages = request.json.value("messages").toArray();
    // Stops the test here if a message is missing, before the lines below index the array.
    ASSERT_EQ(messages.size(), 2);
    EXPECT_EQ(messages[0].toObject().value("role").toString(), QStringLiteral("system"));
    EXPECT_EQ(messages[0].toObject().value("content").toString(), OpenAIService::messageTemplatePrompt());
    EXPECT_EQ(messages[1].toObject(), (QJsonObject{{"role", "user"}, {"content", "Say \"hi\"\nplease"}}));
}

TEST_F(OpenAIServiceTest, MessageTemplatePromptHasItsTwentyFiveLines)
{
    const QStringList lines = OpenAIService::messageTemplatePrompt().split(QLatin1Char('\n'));
    // The indexes below count from zero, so lines[24] is the twenty-fifth and last line. The
    // ASSERT keeps them in range.
    ASSERT_EQ(lines.size(), 25);
    EXPECT_TRUE(lines[1].isEmpty());
    EXPECT_EQ(lines[2], CommunicationRules::promptHeading);
    // The rule is compared word for word, with the dash written as an escape so the check does not
    // depend on the source file's encoding.
    EXPECT_EQ(lines[11], QStringLiteral("- Avoid the em dash (\u2014) in your response. Use only commas, periods, or other standard punctuation marks instead. If you want to connect thoughts, use a period. No em dash."));
    EXPECT_TRUE(lines[24].startsWith(QStringLiteral("- Avoid the following words: \"can, may, only")));
    EXPECT_TRUE(lines[24].endsWith(QStringLiteral("questions, ever-changing.\"")));
}

TEST_F(OpenAIServiceTest, VisionRequestSendsTheScreenshotAsJpegDataUrl)
{
    fake.enqueue(FakeAiService::chatText(QStringLiteral("A spreadsheet.")));
    const auto result = vision();

    ASSERT_TRUE(result.ok()) << result.error().description().toStdString();
    EXPECT_EQ(result.value(), QStringLiteral("A spreadsheet."));
    const QJsonObject body = fake.lastRequest().json;
    EXPECT_EQ(body.value("model").toString(), QStringLiteral("gpt-5"));
    // gpt-5 refuses "max_tokens"; the limit travels as "max_completion_tokens".
    EXPECT_EQ(body.value("max_completion_tokens").toInt(), 1000);
    EXPECT_FALSE(body.contains("max_tokens"));

    const QJsonArray messages = body.value("messages").toArray();
    ASSERT_EQ(messages.size(), 2);
    const QJsonObject system = messages[0].toObject();
    EXPECT_EQ(system.value("role").toString(), QStringLiteral("system"));
    // In a vision request the system content is a list of parts, while the prompt request sends it
    // as a plain string.
    EXPECT_EQ(system.value("content").toArray(),
              (QJsonArray{QJsonObject{{"type", "text"}, {"text", OpenAIService::screenshotAnalysisPrompt()}}}));
    const QJsonArray userParts = messages[1].toObject().value("content").toArray();
    // The question comes first and the image second, and the checks below rely on that order.
    ASSERT_EQ(userParts.size(), 2);
    EXPECT_EQ(userParts[0].toObject(), (QJsonObject{{"type", "text"}, {"text", "What is on screen?"}}));
    EXPECT_EQ(userParts[1].toObject(),
              (QJsonObject{{"type", "image_url"}, {"image_url", QJsonObject{{"url", "data:image/jpeg;base64,QUJD"}}}}));
}

TEST_F(OpenAIServiceTest, ModelsComeFromTheSettingsAndGetOnlyTheMembersTheirFamilyTakes)
{
    // Each row names the two models to configure and the members expected in the chat requests
    // sent to them. The same limit key and effort hold for the large and the small model of a row.
    struct Case
    {
        const char *model;
        const char *smallModel;
        const char *limitKey;
        const char *effort; // empty: no "reasoning_effort" member
    };
    const Case cases[] = {
        {"gpt-5", "gpt-5-mini", "max_completion_tokens", "minimal"},
        {"llama3.1-70b", "llama3.1-8b", "max_tokens", ""},
        {"gpt-4o", "gpt-4o-mini", "max_tokens", ""},
    };
    // The settings go back to the test run's own, whatever the cases find.
    const auto restoreSettings = qScopeGuard([] {
        // The guard also runs when an ASSERT leaves the test early. The variables must be unset
        // before the reload, or the shared settings would read the last case's values again and
        // pass them on to later tests.
        for (const char *key : {"OPENAI_BASE_URL", "OPENAI_API_KEY", "OPENAI_MODEL", "OPENAI_SMALL_MODEL"})
            qunsetenv(key);
        AppSettings::shared().reload();
    });
    for (const Case &test : cases) {
        // Names the model in failure messages, since the loop runs the same checks for each row.
        SCOPED_TRACE(test.model);
        qputenv("OPENAI_BASE_URL", fake.baseUrl().toUtf8());
        qputenv("OPENAI_API_KEY", FakeAiService::testApiKey);
        qputenv("OPENAI_MODEL", test.model);
        qputenv("OPENAI_SMALL_MODEL", test.smallModel);
        // The order matters: set the variables, reload the shared settings, then construct the
        // service, which takes its configuration from those settings.
        AppSettings::shared().reload();
        service = OpenAIService();
        // The replies are handed out in the order queued, so they must match the order of the
        // calls below: vision, prompt, function call.
        fake.enqueue({FakeAiService::chatText(QStringLiteral("one")), FakeAiService::chatText(QStringLiteral("two")),
                      FakeAiService::chatToolCall(QStringLiteral("classify_question"), QStringLiteral("{}"))});
        // The fake keeps the requests of earlier rows. With three calls to a row, the offset is 0,
        // then 3, then 6.
        const qsizetype before = fake.requests().size();

        ASSERT_TRUE(vision().ok());
        ASSERT_TRUE(prompt().ok());
        ASSERT_TRUE(functionCall().ok());
        // Listed in call order. Vision uses the large model with a limit of 1000, the prompt the
        // small one with 500, and the function call the small one with 100.
        const struct
        {
            QString model;
            qint64 limit;
        } expected[] = {{test.model, 1000}, {test.smallModel, 500}, {test.smallModel, 100}};
        for (int index = 0; index < 3; ++index) {
            const QJsonObject body = fake.requests().at(before + index).json;
            EXPECT_EQ(body.value("model").toString(), expected[index].model);
            EXPECT_EQ(body.value(QLatin1String(test.limitKey)).toInt(), expected[index].limit);
            // Counts both spellings of the limit together, so sending the two side by side fails
            // as surely as sending neither.
            EXPECT_EQ(body.keys().count(QStringLiteral("max_tokens")) + body.keys().count(QStringLiteral("max_completion_tokens")), 1);
            // A missing member reads as an empty string, which is how the rows with an empty
            // effort check that "reasoning_effort" has no value.
            EXPECT_EQ(body.value("reasoning_effort").toString(), QLatin1String(test.effort));
        }
    }
}

TEST_F(OpenAIServiceTest, FunctionCallSendsTheCallersMessagesAndOneTool)
{
    // The blanks around the arguments are deliberate: they show that the string reaches the caller
    // as it came, and parsing is left to the caller.
    fake.enqueue(FakeAiService::chatToolCall(QStringLiteral("classify_question"), QStringLiteral(" {\"intent\": \"deck\"} ")));
    const auto result = functionCall();

    ASSERT_TRUE(result.ok()) << result.error().description().toStdString();
    EXPECT_EQ(result.value(), QStringLiteral(" {\"intent\": \"deck\"} ")); // unparsed, untrimmed
    const QJsonObject body = fake.lastRequest().json;
    EXPECT_EQ(body.value("model").toString(), QStringLiteral("gpt-5-mini"));
    EXPECT_EQ(body.value("max_completion_tokens").toInt(), 100);
    EXPECT_EQ(body.value("tool_choice").toString(), QStringLiteral("auto"));
    // The messages are exactly the caller's, so the service puts no system prompt of its own in
    // front.
    EXPECT_EQ(body.value("messages").toArray(), (QJsonArray{QJsonObject{{"role", "user"}, {"content", "Is my deck good?"}}}));
    const QJsonObject expectedTool{
        {"type", "function"},
        {"function",
         QJsonObject{{"name", "classify_question"},
                     {"description", "Sort the question"},
                     {"parameters",
                      QJsonObject{{"type", "object"},
                                  {"properties", QJsonObject{{"intent", QJsonObject{{"type", "string"},
                                                                                    {"description", "The intent"},
                                                                                    {"enum", QJsonArray{"deck", "other"}}}}}},
                                  {"required", QJsonArray{"intent"}}}}}}};
    // The array is compared as a whole, so a second tool or an extra schema member would fail. The
    // order of members inside an object does not matter to the comparison.
    EXPECT_EQ(body.value("tools").toArray(), QJsonArray{expectedTool});
}

TEST_F(OpenAIServiceTest, FunctionCallOfAnotherFunctionReturnsTheContent)
{
    // The model called a function other than the one offered, so its arguments are ignored and the
    // message content is returned instead. It keeps its outer blanks, unlike the answer to a
    // prompt request.
    fake.enqueue(FakeAiService::chatToolCall(QStringLiteral("other_function"), QStringLiteral("{}"), QStringLiteral("  plain answer ")));
    const auto result = functionCall();
    ASSERT_TRUE(result.ok());
    EXPECT_EQ(result.value(), QStringLiteral("  plain answer "));
}

TEST_F(OpenAIServiceTest, ResponsesRequestCarriesTheInputAndThePreviousResponseId)
{
    fake.enqueue({FakeAiService::responsesText(QStringLiteral("resp_1"), {QStringLiteral("First")}),
                  FakeAiService::responsesText(QStringLiteral("resp_2"), {QStringLiteral("Second")})});

    const auto first = respond();
    ASSERT_TRUE(first.ok()) << first.error().description().toStdString();
    EXPECT_EQ(first.value().id, QStringLiteral("resp_1"));
    EXPECT_EQ(first.value().outputText(), QStringLiteral("First"));
    // Requests are indexed from the oldest, so 0 is the opening question and 1 the follow-up.
    const auto firstRequest = fake.requests().at(0);
    EXPECT_EQ(firstRequest.path, QStringLiteral("/v1/responses"));
    EXPECT_EQ(firstRequest.header("authorization"), QByteArray("Bearer ") + FakeAiService::testApiKey);
    // An exact match: with no previous response given, the body holds the model and the input and
    // nothing else.
    EXPECT_EQ(firstRequest.json, (QJsonObject{{"model", "gpt-5-mini"}, {"input", "Hello"}}));

    // Passes the id read from the first answer, which is how a caller continues a conversation.
    ASSERT_TRUE(respond(first.value().id).ok());
    EXPECT_EQ(fake.requests().at(1).json.value("previous_response_id").toString(), QStringLiteral("resp_1"));
    // Unlike the chat calls, a Responses request carries no token limit.
    EXPECT_FALSE(fake.requests().at(1).json.contains("max_output_tokens"));
}

TEST_F(OpenAIServiceTest, ResponsesRequestWithScreenshotSendsOneUserMessageWithTwoParts)
{
    fake.enqueue(FakeAiService::responsesText(QStringLiteral("resp_9"), {QStringLiteral("A slide")}));
    const auto result = *runTask(service.createResponseWithScreenshot(QStringLiteral("Look"), QStringLiteral("SU1H"), QStringLiteral("resp_8")));

    ASSERT_TRUE(result.ok()) << result.error().description().toStdString();
    // The input turns from a plain string into a list with one user message as soon as there is a
    // picture. The part types are "input_text" and "input_image", and the image URL is a plain
    // string here, not an object as in the chat request.
    const QJsonObject expected{
        {"model", "gpt-5"},
        {"previous_response_id", "resp_8"},
        {"input", QJsonArray{QJsonObject{{"role", "user"},
                                         {"content", QJsonArray{QJsonObject{{"type", "input_text"}, {"text", "Look"}},
                                                                QJsonObject{{"type", "input_image"},
                                                                            {"image_url", "data:image/jpeg;base64,SU1H"}}}}}}}};
    EXPECT_EQ(fake.lastRequest().json, expected);
}

TEST_F(OpenAIServiceTest, BaseAddressMayEndWithSlashOrVersion)
{
    // The four spellings must lead to the same paths. For example, a base ending in "/v1/" gives
    // "/v1/chat/completions", with neither a doubled slash nor a second "/v1".
    for (const QString &suffix : {QStringLiteral(""), QStringLiteral("/"), QStringLiteral("/v1"), QStringLiteral("/v1/")}) {
        auto configuration = fake.configuration();
        configuration.baseUrl += suffix;
        const OpenAIService configured(configuration);
        EXPECT_EQ(configured.chatCompletionsUrl().path(), QStringLiteral("/v1/chat/completions")) << suffix.toStdString();
        EXPECT_EQ(configured.responsesUrl().path(), QStringLiteral("/v1/responses")) << suffix.toStdString();
    }
}

TEST_F(OpenAIServiceTest, DefaultServiceReadsTheSettings)
{
    qputenv("OPENAI_BASE_URL", fake.baseUrl().toUtf8());
    qputenv("OPENAI_API_KEY", "sk-from-settings");
    AppSettings::shared().reload();
    // Constructed while the variables are set. They are removed and the settings reloaded before
    // the service is used, so the later checks show that it holds on to the configuration it was
    // built with.
    const OpenAIService fromSettings;
    qunsetenv("OPENAI_BASE_URL");
    qunsetenv("OPENAI_API_KEY");
    AppSettings::shared().reload();

    EXPECT_EQ(fromSettings.configuration().apiKey, QStringLiteral("sk-from-settings"));
    fake.enqueue(FakeAiService::chatText(QStringLiteral("ok")));
    ASSERT_TRUE(runTask(fromSettings.sendPromptRequest(QStringLiteral("x")))->ok());
    // The key captured at construction is still the one sent, although the settings have since
    // been reloaded without it.
    EXPECT_EQ(fake.lastRequest().header("authorization"), "Bearer sk-from-settings");
}

// One row per failure the service can produce, through the prompt call.
struct ChatFailureCase
{
    // Becomes part of the generated test's name, so it must be unique and made of letters, digits
    // or underscores.
    const char *name;
    FakeAiService::Reply reply;
    OpenAIError::Kind kind;
    // A piece of the expected description, not the whole text, so a row pins down just the part
    // that matters to it.
    const char *textInDescription;
};

// Inherits the fake, the service and the prompt helper, and adds the row as the test's parameter.
class ChatFailureTest : public OpenAIServiceTest, public ::testing::WithParamInterface<ChatFailureCase>
{
};

TEST_P(ChatFailureTest, IsReportedWithItsKindAndText)
{
    // The service comes fresh from the fixture for each row, so the queued reply is the one that
    // the prompt call receives.
    fake.enqueue(GetParam().reply);
    const auto result = prompt();
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error().kind, GetParam().kind);
    EXPECT_TRUE(result.error().description().contains(QString::fromUtf8(GetParam().textInDescription)))
        << result.error().description().toStdString();
}

// Some rows fix the order of the checks. A status other than 200 is an error, even 201. A body
// that is not UTF-8 is replaced by "Unknown error". Usage may be absent, as in NoChoices, but when
// present it must have a total: UsageWithoutTotal also has no choices and still reports the
// decoding failure, so decoding comes first. An answer stopped by the limit fails even though it
// has text, and the message names the prompt call's limit of 500.
INSTANTIATE_TEST_SUITE_P(
    Answers, ChatFailureTest,
    ::testing::Values(
        ChatFailureCase{"RateLimited", FakeAiService::error(429, R"({"error":{"message":"Rate limit reached"}})"),
                        OpenAIError::Kind::ApiError, R"(status 429: {"error":{"message":"Rate limit reached"}})"},
        ChatFailureCase{"ServerError", FakeAiService::error(500, "upstream exploded"), OpenAIError::Kind::ApiError,
                        "status 500: upstream exploded"},
        ChatFailureCase{"CreatedIsNotOk", FakeAiService::raw(201, "{}"), OpenAIError::Kind::ApiError, "status 201"},
        ChatFailureCase{"BodyNotUtf8", FakeAiService::error(502, QByteArray("\xff\xfe\xfd", 3)), OpenAIError::Kind::ApiError,
                        "status 502: Unknown error"},
        ChatFailureCase{"MalformedJson", FakeAiService::raw(200, R"({"choices": [)"), OpenAIError::Kind::DecodingFailed, "not JSON"},
        ChatFailureCase{"EmptyBody", FakeAiService::empty(), OpenAIError::Kind::DecodingFailed, "the body is empty"},
        ChatFailureCase{"MissingChoices", FakeAiService::json({{"id", "x"}}), OpenAIError::Kind::DecodingFailed, "\"choices\" is missing"},
        ChatFailureCase{"UsageWithoutTotal",
                        FakeAiService::json({{"choices", QJsonArray()}, {"usage", QJsonObject{{"prompt_tokens", 1}, {"completion_tokens", 2}}}}),
                        OpenAIError::Kind::DecodingFailed, "usage.total_tokens"},
        ChatFailureCase{"NoChoices", FakeAiService::json({{"choices", QJsonArray()}}), OpenAIError::Kind::NoChoicesReturned, "no choices"},
        ChatFailureCase{"NullContent", FakeAiService::chatText(std::nullopt), OpenAIError::Kind::EmptyAnswer, "empty answer"},
        ChatFailureCase{"BlankContent", FakeAiService::chatText(QStringLiteral(" \n ")), OpenAIError::Kind::EmptyAnswer, "empty answer"},
        ChatFailureCase{"CutOffAtLimit", FakeAiService::chatText(QStringLiteral("Half a sen"), QStringLiteral("length")),
                        OpenAIError::Kind::CutOff, "limit of 500 tokens"},
        ChatFailureCase{"ConnectionDropped", FakeAiService::dropConnection(), OpenAIError::Kind::NetworkError, "could not be reached"}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(OpenAIServiceTest, CutOffVisionAnswerWithoutContentIsAFailure)
{
    // Both failures apply, as there is no content and the finish reason is "length". The cut-off
    // must win, because it tells the caller why the answer is empty.
    fake.enqueue(FakeAiService::chatText(std::nullopt, QStringLiteral("length")));
    const auto result = vision();
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error().kind, OpenAIError::Kind::CutOff);
}

TEST_F(OpenAIServiceTest, FunctionCallCutOffOrEmptyIsAFailure)
{
    // Arguments cut off at the token limit are not JSON a caller could use.
    const QJsonObject call{{"id", "c"},
                           {"type", "function"},
                           {"function", QJsonObject{{"name", "classify_question"}, {"arguments", "{\"inte"}}}};
    // Built by hand because the reply needs the finish reason "length" together with a tool call
    // for the right function.
    const QJsonObject message{{"role", "assistant"}, {"tool_calls", QJsonArray{call}}};
    fake.enqueue({FakeAiService::json({{"choices", QJsonArray{QJsonObject{{"finish_reason", "length"}, {"message", message}}}}}),
                  FakeAiService::chatToolCall(QStringLiteral("other_function"), QStringLiteral("{}"))});

    const auto truncated = functionCall();
    ASSERT_FALSE(truncated.ok());
    EXPECT_EQ(truncated.error().kind, OpenAIError::Kind::CutOff);
    // The second reply names another function and is given no content to fall back on, so nothing
    // is left to return and the call fails as empty.
    const auto unanswered = functionCall();
    ASSERT_FALSE(unanswered.ok());
    EXPECT_EQ(unanswered.error().kind, OpenAIError::Kind::EmptyAnswer);
}

TEST_F(OpenAIServiceTest, ResponsesFailuresAreReported)
{
    // The status is the one member the error must name as missing, so the rest of the response is
    // filled in.
    const QJsonObject withoutStatus{{"id", "r"}, {"created_at", 1}, {"model", "m"}, {"object", "response"}, {"output", QJsonArray()}};
    // Four replies for the four calls below, in the same order: an error status, a body that
    // cannot be decoded, an incomplete answer and an answer without text.
    fake.enqueue({FakeAiService::error(429, R"({"error":"slow down"})"),
                  FakeAiService::json(withoutStatus),
                  FakeAiService::responsesText(QStringLiteral("r2"), {QStringLiteral("partial")}, QStringLiteral("incomplete")),
                  FakeAiService::responsesText(QStringLiteral("r3"), {})});

    const auto rateLimited = respond();
    ASSERT_FALSE(rateLimited.ok());
    EXPECT_EQ(rateLimited.error().kind, OpenAIError::Kind::ApiError);
    // The detail holds the body as received, while the description wraps it in a sentence with the
    // status.
    EXPECT_EQ(rateLimited.error().detail, QStringLiteral(R"({"error":"slow down"})"));

    const auto undecodable = respond();
    ASSERT_FALSE(undecodable.ok());
    EXPECT_EQ(undecodable.error().kind, OpenAIError::Kind::DecodingFailed);
    EXPECT_TRUE(undecodable.error().detail.contains(QStringLiteral("\"status\" is missing")));

    const auto incomplete = respond();
    ASSERT_FALSE(incomplete.ok());
    // The reply does contain the text "partial", but the status "incomplete" turns it into a
    // failure instead of a shortened answer.
    EXPECT_EQ(incomplete.error().kind, OpenAIError::Kind::CutOff);

    const auto empty = respond();
    ASSERT_FALSE(empty.ok());
    EXPECT_EQ(empty.error().kind, OpenAIError::Kind::EmptyAnswer);
}

TEST_F(OpenAIServiceTest, SlowAnswerPastTheTimeOutFails)
{
    // The reply would take 5 s and the service waits 150 ms, a gap wide enough that a slow machine
    // does not change the outcome.
    service = fake.service(150ms);
    fake.enqueue(FakeAiService::slow(FakeAiService::chatText(QStringLiteral("late")), 5s));
    const auto result = prompt();
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error().kind, OpenAIError::Kind::TimedOut);
    EXPECT_TRUE(result.error().description().contains(QStringLiteral("did not answer in time")));
}

TEST_F(OpenAIServiceTest, TimeOutFollowsTheDelayScale)
{
    // The service is built before the factor changes, so the test passes just when the scale is
    // applied at the time of the call and not at construction.
    service = fake.service(60s);
    DelayScale::setFactor(0.002); // 60 s become 120 ms
    fake.enqueue(FakeAiService::hang());
    // The fake does not answer, so the time-out is what ends the call. The 10 s given to runTask
    // lies well above the scaled 120 ms and well below the unscaled 60 s.
    const auto result = *runTask(service.createResponse(QStringLiteral("anyone?")), 10s);
    // Reset before the first ASSERT. A failing ASSERT leaves the test at once, and later tests
    // would then run with the shortened delays.
    DelayScale::setFactor(1.0);
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error().kind, OpenAIError::Kind::TimedOut);
}

TEST_F(OpenAIServiceTest, SlowAnswerWithinTheTimeOutSucceeds)
{
    // The counterpart to the time-out tests: a delay of 50 ms under the fixture's usual time-out
    // must not be mistaken for a failure.
    fake.enqueue(FakeAiService::slow(FakeAiService::chatText(QStringLiteral("worth the wait")), 50ms));
    const auto result = prompt();
    ASSERT_TRUE(result.ok());
    EXPECT_EQ(result.value(), QStringLiteral("worth the wait"));
}

TEST_F(OpenAIServiceTest, MissingKeyNamesTheSettingAndSendsNothing)
{
    auto configuration = fake.configuration();
    // The address stays valid, so the missing key is the sole reason for the call to fail.
    configuration.apiKey.clear();
    service = OpenAIService(configuration);
    const auto result = prompt();
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error().kind, OpenAIError::Kind::MissingApiKey);
    EXPECT_TRUE(result.error().description().contains(QStringLiteral("OPENAI_API_KEY")));
    // The key is checked before anything goes out, so the fake must not have seen a request.
    EXPECT_TRUE(fake.requests().isEmpty());
}

TEST_F(OpenAIServiceTest, UnusableBaseAddressIsReported)
{
    auto configuration = fake.configuration();
    // The address is well formed but its scheme is not one the service accepts. The result must
    // name the setting to correct instead of appearing as a network error.
    configuration.baseUrl = QStringLiteral("ftp://example.invalid");
    service = OpenAIService(configuration);
    const auto result = *runTask(service.createResponse(QStringLiteral("x")));
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error().kind, OpenAIError::Kind::InvalidBaseUrl);
    EXPECT_TRUE(result.error().description().contains(QStringLiteral("OPENAI_BASE_URL")));
}

TEST_F(OpenAIServiceTest, KeyNeverAppearsInOutputLogOrErrors)
{
    const QByteArray key = FakeAiService::testApiKey;
    // Empties the shared log, so the entries checked at the end come from this test and not from
    // earlier ones.
    SystemLog::shared().clear();
    // Services often echo what they received; the echo must not carry the key onwards.
    fake.enqueue({FakeAiService::error(401, R"({"error":"Incorrect API key provided: )" + key + R"("})"),
                  FakeAiService::error(401, "bad key " + key)});
    ::testing::internal::CaptureStdout();
    // Both kinds of call are made, since chat and Responses failures print different console lines
    // and each must leave the key out.
    const auto chat = prompt();
    const auto responses = respond();
    // Ends the capture before the first ASSERT, so a failing check does not leave standard output
    // redirected.
    const std::string output = ::testing::internal::GetCapturedStdout();

    ASSERT_FALSE(chat.ok());
    ASSERT_FALSE(responses.ok());
    EXPECT_EQ(output.find(key.toStdString()), std::string::npos) << output;
    // Makes sure that the error line was printed at all. Without this, the check above would also
    // pass on empty output.
    EXPECT_NE(output.find("OpenAI Service: API error - "), std::string::npos) << output;
    for (const auto &error : {chat.error(), responses.error()}) {
        // The description and the full text are checked separately, because both can carry the
        // service's echoed body.
        EXPECT_FALSE(error.description().contains(QString::fromLatin1(key)));
        EXPECT_FALSE(error.fullText().contains(QString::fromLatin1(key)));
    }
    // The log is a third way out for the key, next to the console and the returned errors.
    for (const LogEntry &entry : SystemLog::shared().entries())
        EXPECT_FALSE(entry.message.contains(QString::fromLatin1(key))) << entry.message.toStdString();
}

TEST_F(OpenAIServiceTest, PrintsTheConsoleLinesOfAChatExchange)
{
    fake.enqueue(FakeAiService::chatText(QStringLiteral("Hello")));
    ::testing::internal::CaptureStdout();
    ASSERT_TRUE(prompt().ok());
    const std::string output = ::testing::internal::GetCapturedStdout();
    // The whole output is compared, so the wording, the order and the number of lines are all
    // fixed. The token counts add up as 12 + 34 = 46, and the length 5 is that of "Hello".
    EXPECT_EQ(output,
              "OpenAI Service: Preparing request for prompt\n"
              "OpenAI Service: Sending request to API\n"
              "OpenAI Service: Received response with status code: 200\n"
              "OpenAI Service: Token usage - Prompt: 12, Completion: 34, Total: 46\n"
              "OpenAI Service: Generation finished with reason: stop\n"
              "OpenAI Service: Successfully generated text of length: 5\n");
}

TEST_F(OpenAIServiceTest, PrintsTheConsoleLinesOfAFailedResponsesExchange)
{
    fake.enqueue(FakeAiService::error(500, "boom"));
    ::testing::internal::CaptureStdout();
    ASSERT_FALSE(respond().ok());
    const std::string output = ::testing::internal::GetCapturedStdout();
    // The body shows up twice: alone on the API error line, and again on the last line within the
    // error's description. A failed call therefore prints both lines, in this order, after the
    // status code.
    EXPECT_EQ(output,
              "OpenAI Service: Creating response with Responses API\n"
              "OpenAI Service: Responses API status code: 500\n"
              "OpenAI Service: Responses API error - boom\n"
              "OpenAI Service: Error during Responses API request - The AI service answered with status 500: boom\n");
}

} // namespace
