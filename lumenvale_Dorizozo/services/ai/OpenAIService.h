// Client of the AI completion service: chat completions with text, a screenshot or a function
// definition, and the Responses API. Each call is one HTTP exchange; an instance holds only its
// configuration, so it is cheap to copy and any number of calls may run at once.
//
// Contract of every call: a value is always a usable answer. An answer without text (blank
// content, blank function arguments, a Responses answer whose outputText() is blank) fails
// with OpenAIError::Kind::EmptyAnswer; an answer that stopped at its token limit ("length") or
// that the service marks "incomplete" fails with OpenAIError::Kind::CutOff, whatever text it
// carries. Callers (agents, the overlay, the pitch-deck scorer) therefore treat an error as the
// only way "no answer" arrives: they fall back or report it, and never show or store an empty
// or partial text as if it were the answer.
#pragma once

#include "services/ai/OpenAIError.h"
#include "services/ai/OpenAIWire.h"

#include <QCoro/QCoroTask>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QUrl>

#include <chrono>
#include <functional>
#include <optional>

class OpenAIService
{
public:
    using ChatMessage = OpenAIWire::ChatMessage;
    using PropertyDefinition = OpenAIWire::PropertyDefinition;
    using FunctionParameters = OpenAIWire::FunctionParameters;
    using FunctionDefinition = OpenAIWire::FunctionDefinition;
    using FunctionTool = OpenAIWire::FunctionTool;
    using ChatRequest = OpenAIWire::ChatRequest;
    using VisionContent = OpenAIWire::VisionContent;
    using VisionMessage = OpenAIWire::VisionMessage;
    using VisionChatRequest = OpenAIWire::VisionChatRequest;
    using ChatResponse = OpenAIWire::ChatResponse;
    using ChatResponseMessage = OpenAIWire::ChatResponseMessage;
    using ToolCall = OpenAIWire::ToolCall;
    using FunctionCall = OpenAIWire::FunctionCall;
    using ResponsesRequest = OpenAIWire::ResponsesRequest;
    using ResponseInputType = OpenAIWire::ResponseInputType;
    using ResponsesAPIMessage = OpenAIWire::ResponsesAPIMessage;
    using ResponseContent = OpenAIWire::ResponseContent;
    using ResponsesAPIResponse = OpenAIWire::ResponsesAPIResponse;
    using ResponseOutput = OpenAIWire::ResponseOutput;
    using ResponseOutputContent = OpenAIWire::ResponseOutputContent;
    using ResponseAnnotation = OpenAIWire::ResponseAnnotation;
    using ResponseUsage = OpenAIWire::ResponseUsage;

    struct Configuration
    {
        QString baseUrl;  // scheme and host, optionally with a path prefix; "/v1/..." is appended
        QString apiKey;   // sent only in the Authorization header
        std::chrono::milliseconds requestTimeout{std::chrono::seconds(60)}; // scaled by DelayScale
        // Answers about screenshots (vision chat and Responses with a screenshot).
        QString model = QStringLiteral("gpt-5");
        // Answers everything else (prompts, function calls, Responses without a screenshot).
        QString smallModel = QStringLiteral("gpt-5-mini");

        // Base address, key and models from the settings OPENAI_BASE_URL, OPENAI_API_KEY,
        // OPENAI_MODEL and OPENAI_SMALL_MODEL.
        static Configuration fromSettings();
    };

    // How agents get a client for each question. The default reads the settings every time,
    // so a key set while the app runs counts from the next question on.
    using Factory = std::function<OpenAIService()>;
    // The given factory, or the settings-reading one when it is empty.
    static Factory orFromSettings(Factory factory);

    static constexpr qint64 visionTokenLimit = 1000;
    static constexpr qint64 promptTokenLimit = 500;
    static constexpr qint64 functionCallTokenLimit = 100;

    // Reads the configuration from AppSettings::shared().
    OpenAIService();
    explicit OpenAIService(Configuration configuration);

    const Configuration &configuration() const { return m_configuration; }
    QUrl chatCompletionsUrl() const;
    QUrl responsesUrl() const;

    static QString screenshotAnalysisPrompt();
    static QString messageTemplatePrompt();

    // The answer text about a JPEG screenshot (base64), trimmed.
    QCoro::Task<OpenAIResult<QString>> sendVisionRequest(QString prompt, QString screenshotBase64) const;
    // A short professional text for the prompt, trimmed.
    QCoro::Task<OpenAIResult<QString>> sendPromptRequest(QString prompt) const;
    // The arguments (JSON text) of the model's call of `function`, or its answer text when it
    // did not call it. Calls whose arguments are long (lists of records) need a higher limit.
    QCoro::Task<OpenAIResult<QString>> sendFunctionCallRequest(QList<ChatMessage> messages, FunctionDefinition function,
                                                               qint64 tokenLimit = functionCallTokenLimit) const;

    // One chat completion whose body is sent exactly as given; the content of the first
    // choice's message as the service wrote it. Prints nothing: callers say what they do.
    QCoro::Task<OpenAIResult<QString>> sendChatBody(QJsonObject body) const;
    QCoro::Task<OpenAIResult<ResponsesAPIResponse>> createResponse(QString input, std::optional<QString> previousResponseId = std::nullopt) const;
    QCoro::Task<OpenAIResult<ResponsesAPIResponse>> createResponseWithScreenshot(QString input, QString screenshotBase64,
                                                                                 std::optional<QString> previousResponseId = std::nullopt) const;

private:
    Configuration m_configuration;
};
