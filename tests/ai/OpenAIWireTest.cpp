// The JSON records of the AI client: which keys requests carry, and which answers decode.
#include "services/ai/OpenAIWire.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>

namespace {

// QJsonObject keeps its keys sorted and Compact adds no whitespace, so the bytes are predictable
// and a whole request can be compared with one literal. responseBody uses the same helper to make
// input for the decoder.
QByteArray encoded(const QJsonObject &object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

TEST(OpenAIWire, TokenLimitKeyFollowsTheModelFamily)
{
    // "GPT-5-nano" shows that the match ignores case. "gpt-4o" contains an o but keeps max_tokens,
    // so matching on that letter alone would fail here, and "llama3" shows a name outside both
    // families getting max_tokens too.
    const QList<QPair<QString, QString>> cases = {
        {"gpt-5", "max_completion_tokens"},   {"gpt-5-mini", "max_completion_tokens"}, {"GPT-5-nano", "max_completion_tokens"},
        {"o1-preview", "max_completion_tokens"}, {"o3-mini", "max_completion_tokens"}, {"o4-mini", "max_completion_tokens"},
        {"gpt-4o", "max_tokens"},             {"gpt-4.1-mini", "max_tokens"},          {"llama3", "max_tokens"},
    };
    for (const auto &[model, key] : cases)
        EXPECT_EQ(OpenAIWire::tokenLimitKey(model), key) << model.toStdString();
}

TEST(OpenAIWire, ReasoningModelsAreAskedToReasonBrieflyWithinTheTokenLimit)
{
    // toString() gives an empty string for a missing key, so the "" row for gpt-4o passes when its
    // request carries no reasoning_effort.
    const QList<QPair<QString, QString>> cases = {
        {"gpt-5-mini", "minimal"}, {"o3-mini", "low"}, {"gpt-4o", ""},
    };
    for (const auto &[model, effort] : cases) {
        // The 100 matters: with it gpt-5-mini is expected to send an effort, while the next test
        // puts std::nullopt in that place and expects the same model to send nothing but messages
        // and model.
        OpenAIWire::ChatRequest request{model, {{QStringLiteral("user"), QStringLiteral("hi")}}, 100, std::nullopt, std::nullopt};
        EXPECT_EQ(request.toJson().value(QStringLiteral("reasoning_effort")).toString(), effort) << model.toStdString();
    }
}

TEST(OpenAIWire, OptionalRequestFieldsAreLeftOutNotNull)
{
    const OpenAIWire::ChatRequest plain{QStringLiteral("gpt-5-mini"), {{QStringLiteral("user"), QStringLiteral("hi")}}, std::nullopt, std::nullopt, std::nullopt};
    // keys() also lists keys whose value is null, so the exact list fails if an unset field is
    // written as null. The expected names stand in sorted order because keys() returns them that
    // way.
    EXPECT_EQ(plain.toJson().keys(), (QStringList{"messages", "model"}));

    EXPECT_EQ(OpenAIWire::VisionContent::textPart(QStringLiteral("t")).toJson(), (QJsonObject{{"type", "text"}, {"text", "t"}}));
    EXPECT_EQ(OpenAIWire::VisionContent::jpegPart(QStringLiteral("AA==")).toJson(),
              (QJsonObject{{"type", "image_url"}, {"image_url", QJsonObject{{"url", "data:image/jpeg;base64,AA=="}}}}));

    OpenAIWire::PropertyDefinition unrestricted{QStringLiteral("string"), QStringLiteral("free text"), std::nullopt};
    EXPECT_FALSE(unrestricted.toJson().contains("enum"));

    // The quotes and the line break check the escaping. In the raw literal below, \" and \n are
    // two characters each, just as they stand in the JSON bytes.
    OpenAIWire::ResponsesRequest request{QStringLiteral("gpt-5-mini"), QStringLiteral("a \"quoted\"\nline"), std::nullopt, std::nullopt};
    EXPECT_EQ(encoded(request.toJson()), R"({"input":"a \"quoted\"\nline","model":"gpt-5-mini"})");
}

TEST(OpenAIWire, ChatResponseWithToolCallsAndNullContentDecodes)
{
    // The arguments are JSON text inside a JSON string, hence the escaped quotes. The body has no
    // usage key, which the last check of this test relies on.
    const QByteArray body = R"({"choices":[{"message":{"role":"assistant","content":null,
        "tool_calls":[{"id":"a","type":"function","function":{"name":"first","arguments":"{\"x\":1}"}},
                      {"id":"b","type":"function","function":{"name":"second","arguments":"{}"}}]},
        "finish_reason":"tool_calls"}]})";
    QString error;
    const auto response = OpenAIWire::ChatResponse::decode(body, &error);
    // ASSERT rather than EXPECT, because the next line dereferences the optional; the same holds
    // for toolCalls below.
    ASSERT_TRUE(response) << error.toStdString();
    const auto &message = response->choices.at(0).message;
    EXPECT_FALSE(message.content.has_value());
    ASSERT_TRUE(message.toolCalls.has_value());
    ASSERT_EQ(message.toolCalls->size(), 2);
    // The arguments stay a string: decoding the body removes one level of escaping and leaves
    // {"x":1} as text for the caller to parse.
    EXPECT_EQ(message.toolCalls->at(0).function.arguments, QStringLiteral("{\"x\":1}"));
    EXPECT_FALSE(response->usage.has_value());
}

// One row of the Answers suite. The name becomes part of the test's name, so it must be unique and
// limited to characters GoogleTest accepts there.
struct DecodeCase
{
    const char *name;
    // Held as bytes, not as an object, so that a row can also pass something that is no object,
    // such as "[1,2]".
    QByteArray body;
    const char *errorContains; // empty: decodes
};

class ResponsesDecodeTest : public ::testing::TestWithParam<DecodeCase>
{
};

TEST_P(ResponsesDecodeTest, DecodesOrNamesTheProblem)
{
    QString error;
    const auto response = OpenAIWire::ResponsesAPIResponse::decode(GetParam().body, &error);
    const QString expected = QString::fromUtf8(GetParam().errorContains);
    // The empty string needs its own branch, since contains() with an empty argument is true for
    // any error text.
    if (expected.isEmpty()) {
        EXPECT_TRUE(response.has_value()) << error.toStdString();
    } else {
        EXPECT_FALSE(response.has_value());
        EXPECT_TRUE(error.contains(expected)) << error.toStdString();
    }
}

// Starts from a complete answer, so each row differs from a valid one only in what it names.
// Changes replace existing values and removals come last, so a key given in both ends up absent.
QByteArray responseBody(const QJsonObject &changes, const QStringList &removed = {})
{
    // created_at has a fraction here, so the unchanged body covers that form and IntegerCreatedAt
    // covers whole seconds.
    QJsonObject body{{"id", "resp_1"}, {"created_at", 1760000000.5}, {"model", "gpt-5"}, {"object", "response"},
                     {"output", QJsonArray()}, {"status", "completed"}};
    for (auto it = changes.begin(); it != changes.end(); ++it)
        body.insert(it.key(), it.value());
    for (const QString &key : removed)
        body.remove(key);
    return encoded(body);
}

// A null status must be reported like an absent one. usage may be left out, but once present it
// needs an integer total_tokens: 7 decodes, 1.5 does not. Errors in nested values name the path,
// as in output[0].type.
INSTANTIATE_TEST_SUITE_P(
    Answers, ResponsesDecodeTest,
    ::testing::Values(
        DecodeCase{"Complete", responseBody({}), ""},
        DecodeCase{"IntegerCreatedAt", responseBody({{"created_at", 1760000000}}), ""},
        DecodeCase{"UsageWithOnlyTotal", responseBody({{"usage", QJsonObject{{"total_tokens", 7}}}}), ""},
        DecodeCase{"ItemsWithoutContentOrRole",
                   responseBody({{"output", QJsonArray{QJsonObject{{"id", "rs_1"}, {"type", "reasoning"}}}}}), ""},
        DecodeCase{"MissingId", responseBody({}, {"id"}), "\"id\" is missing"},
        DecodeCase{"MissingCreatedAt", responseBody({}, {"created_at"}), "\"created_at\" is missing"},
        DecodeCase{"MissingModel", responseBody({}, {"model"}), "\"model\" is missing"},
        DecodeCase{"MissingObject", responseBody({}, {"object"}), "\"object\" is missing"},
        DecodeCase{"MissingOutput", responseBody({}, {"output"}), "\"output\" is missing"},
        DecodeCase{"MissingStatus", responseBody({}, {"status"}), "\"status\" is missing"},
        DecodeCase{"NullStatus", responseBody({{"status", QJsonValue::Null}}), "\"status\" is missing"},
        DecodeCase{"UsageWithoutTotal", responseBody({{"usage", QJsonObject{{"input_tokens", 1}}}}), "usage.total_tokens"},
        DecodeCase{"OutputItemWithoutType", responseBody({{"output", QJsonArray{QJsonObject{{"id", "x"}}}}}), "output[0].type"},
        DecodeCase{"FractionalTokenCount", responseBody({{"usage", QJsonObject{{"total_tokens", 1.5}}}}), "not an integer"},
        DecodeCase{"NotAnObject", "[1,2]", "not a JSON object"}),
    [](const auto &info) { return std::string(info.param.name); });

// The content is present even when parts is empty, unlike the reasoning item below, whose content
// is std::nullopt. Both forms must be handled by outputText().
OpenAIWire::ResponseOutput messageItem(const QList<OpenAIWire::ResponseOutputContent> &parts)
{
    return {QStringLiteral("msg"), QStringLiteral("message"), QStringLiteral("assistant"), parts};
}

OpenAIWire::ResponseOutputContent part(const QString &type, std::optional<QString> text)
{
    return {type, text, std::nullopt};
}

TEST(OpenAIWire, OutputTextReadsTheFirstPartOfEachMessage)
{
    // Only output is filled in, so the results below depend on the items alone.
    const auto text = [](const QList<OpenAIWire::ResponseOutput> &output) {
        OpenAIWire::ResponsesAPIResponse response;
        response.output = output;
        return response.outputText();
    };
    const OpenAIWire::ResponseOutput reasoning{QStringLiteral("rs"), QStringLiteral("reasoning"), std::nullopt, std::nullopt};

    EXPECT_EQ(text({reasoning, messageItem({part("output_text", QStringLiteral("Answer"))})}), QStringLiteral("Answer"));
    // Messages are joined by one line break and their own spaces are kept: "One" and " two " give
    // "One\n two ".
    EXPECT_EQ(text({messageItem({part("output_text", QStringLiteral("One"))}), messageItem({part("output_text", QStringLiteral(" two "))})}),
              QStringLiteral("One\n two "));
    // The first part decides: a refusal there gives no text, even though an output_text part
    // follows it.
    EXPECT_EQ(text({messageItem({part("refusal", QStringLiteral("no")), part("output_text", QStringLiteral("hidden"))})}), QString());
    // A first part without text adds no separator either, so the result is "Only" and not
    // "\nOnly".
    EXPECT_EQ(text({messageItem({part("output_text", std::nullopt)}), messageItem({part("output_text", QStringLiteral("Only"))})}),
              QStringLiteral("Only"));
    EXPECT_EQ(text({messageItem({})}), QString());
}

} // namespace
