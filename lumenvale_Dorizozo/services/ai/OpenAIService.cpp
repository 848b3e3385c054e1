/*
 * Builds JSON requests for chat completions and the Responses API, posts them and turns each reply
 * into a text, a decoded answer or an OpenAIError. The calls that print run through chatAnswer()
 * or responsesAnswer(), which wrap an exchange step: check the configuration, post(), test the
 * status, decode. sendChatBody() uses post() directly and reports through its result alone. The
 * member functions choose model, limit, messages and printed lines, and the helpers above them
 * carry the flow. What a coroutine needs is passed by value, because it must outlive the wait for
 * the network; the calls share one network manager and one logger.
 */
#include "services/ai/OpenAIService.h"

#include "platform/AppSettings.h"
#include "platform/DelayScale.h"
#include "platform/ReplyWait.h"
#include "platform/SystemLog.h"
#include "services/ai/AiConsole.h"
#include "services/ai/CommunicationRules.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QStringDecoder>
#include <QTimer>

namespace {

// The wording by which the printed lines of one chat call differ from another's. chatExchange()
// prints `sending` once the configuration has passed, and chatAnswer() hands `error` to failed().
struct ChatLines
{
    QString sending;
    // Stands directly in front of the error's description, so it has to bring its own separator,
    // as in "Error during request - ".
    QString error;
};

// The counterpart for a Responses call. Each text is a prefix with its own trailing separator,
// completed by the HTTP status, the response id or the error's description.
struct ResponsesLines
{
    QString status;
    QString success;
    QString error;
};

// What came back from one POST: a failure before any HTTP status was known, or the status
// and body of the HTTP answer.
struct Exchange
{
    // When this is set, status and body keep their defaults, so callers test it before they look
    // at either.
    std::optional<OpenAIError> failure;
    int status = 0;
    QByteArray body;
};

// Built on first use and kept for the rest of the run. failed() writes the error lines here;
// progress lines go through printLine() instead.
const Logger &serviceLog()
{
    static const Logger logger(QStringLiteral("ai"), QStringLiteral("OpenAIService"));
    return logger;
}

void printLine(const QString &text)
{
    AiConsole::printLine(QStringLiteral("OpenAI Service: ") + text);
}

// The one network session of the AI client; it lives on the main thread with the application.
QNetworkAccessManager *sharedManager()
{
    // The application owns the manager and deletes it as its child. The QPointer then turns null,
    // so a call under a later application object makes a new manager instead of using a dangling
    // pointer.
    static QPointer<QNetworkAccessManager> manager;
    if (!manager)
        manager = new QNetworkAccessManager(QCoreApplication::instance());
    return manager;
}

// Error bodies and transport messages can echo what was sent; the key never leaves this file.
QString withoutSecret(QString text, const QString &apiKey)
{
    // An empty search text would match between all characters and fill the message with
    // "[redacted]", so without a key the text stays as it is.
    if (!apiKey.isEmpty())
        text.replace(apiKey, QStringLiteral("[redacted]"));
    return text;
}

// The body as text, or "Unknown error" as soon as one byte sequence is not valid UTF-8; no
// half-decoded text is returned.
QString bodyText(const QByteArray &body)
{
    // Stateless makes a sequence cut off at the end of the body count as an error instead of being
    // kept for a next chunk. The conversion to QString does the decoding, so hasError() has a
    // meaning only after it.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringConverter::Flag::Stateless);
    const QString text = decoder(body);
    return decoder.hasError() ? QStringLiteral("Unknown error") : text;
}

// Accepts "https://host", "https://host/" and the SDK form "https://host/v1" alike.
QUrl endpoint(const QString &baseUrl, const QString &path)
{
    QString base = baseUrl.trimmed();
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    if (base.endsWith(QLatin1String("/v1")))
        base.chop(3);
    return QUrl(base + path);
}

// What keeps a request from being sent, or nothing. Callers run it before post(), so neither a
// blank key nor an unusable address reaches the network. A missing key is reported first, even
// when the address is wrong too.
std::optional<OpenAIError> configurationProblem(const OpenAIService::Configuration &configuration, const QUrl &url)
{
    if (configuration.apiKey.trimmed().isEmpty())
        return OpenAIError{OpenAIError::Kind::MissingApiKey, {}, 0};
    // The scheme is tested by name because isValid() accepts others: "localhost:8080" parses with
    // "localhost" as its scheme and is refused here. An empty base leaves just the path, with
    // neither scheme nor host, and is refused as well.
    const bool httpScheme = url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https");
    if (!url.isValid() || !httpScheme || url.host().isEmpty())
        return OpenAIError{OpenAIError::Kind::InvalidBaseUrl,
                           withoutSecret(url.toDisplayString(QUrl::RemoveUserInfo), configuration.apiKey), 0};
    return std::nullopt;
}

// Sends one POST and sorts the outcome into an Exchange. It judges the transport alone: a 404 or
// 500 with a body comes back as status and body, and the callers decide that anything but 200 is
// an error. The parameters are copies because the frame is suspended while the reply is under way.
QCoro::Task<Exchange> post(OpenAIService::Configuration configuration, QUrl url, QByteArray body)
{
    QNetworkRequest request(url);
    request.setRawHeader("Authorization", "Bearer " + configuration.apiKey.toUtf8());
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    // A redirect would carry the key to wherever it points; only the configured host gets it.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);

    QPointer<QNetworkReply> reply = sharedManager()->post(request, body);
    const auto timeout = DelayScale::scaled(configuration.requestTimeout);
    bool timedOut = false;
    // The deadline is this frame's: it and its connection, which touches the frame's flag, end
    // with the frame, however long the reply outlives it.
    QTimer deadline;
    deadline.setSingleShot(true);
    // The flag has to be set before abort(), since aborting ends the reply with a cancel error and
    // the code after the wait must be able to tell this from another broken connection. The reply
    // is held by a QPointer because it may already be gone when the timer fires.
    QObject::connect(&deadline, &QTimer::timeout, [&timedOut, reply] {
        timedOut = true;
        if (reply)
            reply->abort();
    });
    // The answer ends the deadline as it comes, not when this frame resumes after it.
    QObject::connect(reply, &QNetworkReply::finished, &deadline, &QTimer::stop);
    deadline.start(timeout);

    // From here on only `result` is read, not the reply, so the sorting below does not depend on
    // how long the reply object lives.
    const ReplyResult result = co_await ReplyWait(reply);

    Exchange exchange;
    // Codes below the proxy range are the connection's own failures; a status line may have
    // arrived before the connection broke, but the body is then incomplete.
    const bool connectionFailed = result.error != QNetworkReply::NoError && result.error < QNetworkReply::ProxyConnectionRefusedError;
    // Tested first because an aborted reply also carries an error code below the proxy range and
    // would otherwise be reported as NetworkError.
    if (timedOut) {
        // Shows the scaled time, not the configured one: 60000 ms at a scale of 1 gives "no answer
        // within 60 s", and 1500 ms gives "1.5 s".
        const auto seconds = std::chrono::duration<double>(timeout).count();
        exchange.failure = OpenAIError{OpenAIError::Kind::TimedOut,
                                       QStringLiteral("no answer within %1 s").arg(seconds, 0, 'g', 3), 0};
    } else if (connectionFailed) {
        exchange.failure = OpenAIError{OpenAIError::Kind::NetworkError, withoutSecret(result.errorString, configuration.apiKey), 0};
    } else if (result.httpStatus != 0) {
        // Qt also sets an error for statuses such as 404, but those codes lie above the connection
        // range. Testing the status before the remaining errors keeps the service's own
        // explanation in the body instead of losing it to a transport message.
        exchange.status = result.httpStatus;
        exchange.body = result.body;
    } else if (result.error != QNetworkReply::NoError) {
        // An error without any HTTP status, such as a proxy that refused the connection.
        exchange.failure = OpenAIError{OpenAIError::Kind::NetworkError, withoutSecret(result.errorString, configuration.apiKey), 0};
    } else {
        // The transport reports success but there is no HTTP status, so the answer cannot be
        // judged as an HTTP response.
        exchange.failure = OpenAIError{OpenAIError::Kind::InvalidResponse, {}, 0};
    }
    co_return exchange;
}

// Reports an error on the console and in the log with the same text, then returns it as a result
// of the type the caller needs. T cannot be deduced from the arguments, so callers name it.
// chatAnswer() and responsesAnswer() call it once per failed call, which is why the exchange steps
// below them return errors without this line.
template<typename T>
OpenAIResult<T> failed(const QString &errorLine, const OpenAIError &error)
{
    printLine(errorLine + error.description());
    serviceLog().error(errorLine + error.description());
    return error;
}

// A refusal by the service: its body, without the key, is both the printed line and the error text.
OpenAIError apiError(const Exchange &exchange, const QString &apiKey, const QString &linePrefix)
{
    // The key is removed before the text is printed or stored, so the console line and the error's
    // detail both carry the redacted form.
    const QString text = withoutSecret(bodyText(exchange.body), apiKey);
    printLine(linePrefix + text);
    return OpenAIError{OpenAIError::Kind::ApiError, text, exchange.status};
}

QByteArray encoded(const QJsonObject &body)
{
    return QJsonDocument(body).toJson(QJsonDocument::Compact);
}

// Steps shared by the three chat-completions calls, up to the decoded answer with at least
// one choice. Prints every line but the error line.
QCoro::Task<OpenAIResult<OpenAIWire::ChatResponse>> chatExchange(OpenAIService::Configuration configuration, QUrl url,
                                                                 QByteArray body, ChatLines lines, bool printUsage)
{
    // Comes before the "sending" line, so the console does not announce a request that is not
    // sent.
    if (const auto problem = configurationProblem(configuration, url))
        co_return *problem;
    printLine(lines.sending);
    const Exchange exchange = co_await post(configuration, url, body);
    if (exchange.failure) {
        if (exchange.failure->kind == OpenAIError::Kind::InvalidResponse)
            printLine(QStringLiteral("Invalid response type received"));
        co_return *exchange.failure;
    }
    printLine(QStringLiteral("Received response with status code: %1").arg(exchange.status));
    // Any other status ends here, including other 2xx codes and redirects, which post() does not
    // follow. The decoder therefore sees bodies of 200 answers only.
    if (exchange.status != 200)
        co_return apiError(exchange, configuration.apiKey, QStringLiteral("API error - "));
    QString decodingError;
    const auto response = OpenAIWire::ChatResponse::decode(exchange.body, &decodingError);
    if (!response)
        co_return OpenAIError{OpenAIError::Kind::DecodingFailed, decodingError, exchange.status};
    // Printed before the check for choices, so the tokens spent show up even when the answer turns
    // out to be empty. The service may leave usage out, and then there is no line.
    if (printUsage && response->usage) {
        printLine(QStringLiteral("Token usage - Prompt: %1, Completion: %2, Total: %3")
                      .arg(response->usage->promptTokens)
                      .arg(response->usage->completionTokens)
                      .arg(response->usage->totalTokens));
    }
    // trimmedAnswer() and functionCallAnswer() take the first choice without asking whether there
    // is one; this check is what allows that.
    if (response->choices.isEmpty()) {
        printLine(QStringLiteral("No choices returned in response"));
        co_return OpenAIError{OpenAIError::Kind::NoChoicesReturned, {}, exchange.status};
    }
    co_return *response;
}

// An answer that stopped at the token limit is incomplete, whatever text it carries.
std::optional<OpenAIError> cutOffProblem(const OpenAIWire::ChatResponse::Choice &choice, qint64 tokenLimit)
{
    // A missing finish reason compares unequal to "length" and so counts as not cut off. The
    // status in the error below is a fixed 200 because an answer gets this far with no other
    // status.
    if (choice.finishReason != QLatin1String("length"))
        return std::nullopt;
    return OpenAIError{OpenAIError::Kind::CutOff, QStringLiteral("the limit of %1 tokens was reached").arg(tokenLimit), 200};
}

// The trimmed text of the first choice of a vision or prompt answer.
OpenAIResult<QString> trimmedAnswer(const OpenAIWire::ChatResponse &response, qint64 tokenLimit, const QString &successLine)
{
    // Needs at least one choice, which chatExchange() has made sure of. Further choices are
    // ignored.
    const auto &choice = response.choices.constFirst();
    if (choice.finishReason)
        printLine(QStringLiteral("Generation finished with reason: ") + *choice.finishReason);
    // Has to come before the text is looked at: a cut-off answer often has text, which would pass
    // as complete, and one without text would be reported as EmptyAnswer instead of CutOff.
    if (const auto problem = cutOffProblem(choice, tokenLimit))
        return *problem;
    // Content that is null or missing becomes an empty text and ends as EmptyAnswer, the same as
    // content made of blanks. The size printed below is that of the trimmed text.
    const QString text = choice.message.content.value_or(QString()).trimmed();
    if (text.isEmpty())
        return OpenAIError{OpenAIError::Kind::EmptyAnswer, {}, 200};
    printLine(successLine + QString::number(text.size()));
    return text;
}

// Returns the arguments of the expected call or, failing that, the message's content. Both come
// back untrimmed, and the arguments are not parsed, so the caller has to be ready for text that is
// not the JSON it hopes for.
OpenAIResult<QString> functionCallAnswer(const OpenAIWire::ChatResponse &response, const QString &functionName, qint64 tokenLimit)
{
    const auto &choice = response.choices.constFirst();
    if (const auto problem = cutOffProblem(choice, tokenLimit))
        return *problem;
    const auto &toolCalls = choice.message.toolCalls;
    // toolCalls may be absent or present but empty, so both are tested before constFirst(). Only
    // the first call counts; if it names another function, the code goes on to the content.
    if (toolCalls && !toolCalls->isEmpty() && toolCalls->constFirst().function.name == functionName) {
        const QString arguments = toolCalls->constFirst().function.arguments;
        // A call of the right function with blank arguments is an error in itself and does not
        // fall back to the content.
        if (arguments.trimmed().isEmpty())
            return OpenAIError{OpenAIError::Kind::EmptyAnswer, {}, 200};
        printLine(QStringLiteral("Function call successful: ") + functionName);
        return arguments;
    }
    // Reached when the model answered in words, which the "auto" tool choice permits.
    const QString content = choice.message.content.value_or(QString());
    if (content.trimmed().isEmpty())
        return OpenAIError{OpenAIError::Kind::EmptyAnswer, {}, 200};
    printLine(QStringLiteral("No function call made, returning content: ") + content);
    return content;
}

// A chat-completions call read to its text by `read`; a failure of the exchange or of the
// reading is printed and logged after the error line.
QCoro::Task<OpenAIResult<QString>> chatAnswer(OpenAIService::Configuration configuration, QUrl url, QByteArray body, ChatLines lines,
                                              bool printUsage, std::function<OpenAIResult<QString>(const OpenAIWire::ChatResponse &)> read)
{
    // A failure of the exchange skips `read`, so the reader can rely on a decoded response with at
    // least one choice.
    const auto response = co_await chatExchange(configuration, url, body, lines, printUsage);
    if (!response.ok())
        co_return failed<QString>(lines.error, response.error());
    const auto answer = read(response.value());
    co_return answer.ok() ? answer : failed<QString>(lines.error, answer.error());
}

// The Responses API exchange up to the decoded, complete answer. Prints every line but the
// start and error lines.
QCoro::Task<OpenAIResult<OpenAIWire::ResponsesAPIResponse>> responsesExchange(OpenAIService::Configuration configuration,
                                                                              QUrl url, QByteArray body, ResponsesLines lines)
{
    // No line is printed for a call that stops here except the caller's start line and the error
    // line from responsesAnswer().
    if (const auto problem = configurationProblem(configuration, url))
        co_return *problem;
    const Exchange exchange = co_await post(configuration, url, body);
    if (exchange.failure)
        co_return *exchange.failure;
    printLine(lines.status + QString::number(exchange.status));
    if (exchange.status != 200)
        co_return apiError(exchange, configuration.apiKey, QStringLiteral("Responses API error - "));
    QString decodingError;
    const auto response = OpenAIWire::ResponsesAPIResponse::decode(exchange.body, &decodingError);
    if (!response)
        co_return OpenAIError{OpenAIError::Kind::DecodingFailed, decodingError, exchange.status};
    if (response->usage) {
        printLine(QStringLiteral("Responses API token usage - Input: %1, Output: %2, Total: %3")
                      .arg(response->usage->inputTokens.value_or(0))
                      .arg(response->usage->outputTokens.value_or(0))
                      .arg(response->usage->totalTokens));
    }
    // Tested before the text for the same reason as in trimmedAnswer(): an incomplete answer with
    // no text yet is CutOff, not EmptyAnswer. Other status values get no special treatment and are
    // judged by their text.
    if (response->status == QLatin1String("incomplete")) {
        co_return OpenAIError{OpenAIError::Kind::CutOff,
                              QStringLiteral("the answer is marked incomplete (%1)")
                                  .arg(response->incompleteReason.value_or(QStringLiteral("no reason given"))),
                              exchange.status};
    }
    // Trimmed only for the test; the caller gets the response as it was decoded.
    if (response->outputText().trimmed().isEmpty())
        co_return OpenAIError{OpenAIError::Kind::EmptyAnswer, {}, exchange.status};
    printLine(lines.success + response->id);
    co_return *response;
}

// A Responses API call; a failure is printed and logged after the error line.
QCoro::Task<OpenAIResult<OpenAIWire::ResponsesAPIResponse>> responsesAnswer(OpenAIService::Configuration configuration, QUrl url,
                                                                            OpenAIWire::ResponsesRequest request, ResponsesLines lines)
{
    // The request becomes bytes before the exchange starts, so the wait does not depend on the
    // request object.
    const auto response = co_await responsesExchange(configuration, url, encoded(request.toJson()), lines);
    co_return response.ok() ? response : failed<OpenAIWire::ResponsesAPIResponse>(lines.error, response.error());
}

// The first choice's message content of a chat-completions body, read no further than that.
OpenAIResult<QString> firstChoiceContent(const QByteArray &body)
{
    // Less strict than ChatResponse::decode(): a missing role, usage or finish reason does not
    // matter here. A body that is not JSON gives a null document and fails the object test below.
    const QJsonDocument document = QJsonDocument::fromJson(body);
    if (!document.isObject())
        return OpenAIError{OpenAIError::Kind::DecodingFailed, QStringLiteral("the body is not a JSON object"), 200};
    const QJsonValue choices = document.object().value(QStringLiteral("choices"));
    if (!choices.isArray())
        return OpenAIError{OpenAIError::Kind::DecodingFailed, QStringLiteral("no \"choices\" array"), 200};
    if (choices.toArray().isEmpty())
        return OpenAIError{OpenAIError::Kind::NoChoicesReturned, {}, 200};
    // toObject() on a value of another type yields an empty object and a missing key yields
    // undefined, so the chain can run through without checks. The test after it catches a first
    // choice or a message of the wrong shape.
    const QJsonValue message = choices.toArray().first().toObject().value(QStringLiteral("message"));
    const QJsonValue content = message.toObject().value(QStringLiteral("content"));
    if (!message.isObject() || !content.isString())
        return OpenAIError{OpenAIError::Kind::DecodingFailed, QStringLiteral("the first choice has no text content"), 200};
    return content.toString();
}

} // namespace

// The key is trimmed, so one of blanks counts as missing and a stray newline does not end up in
// the header. requestTimeout is not a setting and keeps its default of 60 seconds.
OpenAIService::Configuration OpenAIService::Configuration::fromSettings()
{
    Configuration configuration;
    configuration.baseUrl = AppSettings::shared().openAiBaseUrl();
    configuration.apiKey = AppSettings::shared().value(AppSettings::OpenAiApiKey).trimmed();
    configuration.model = AppSettings::shared().value(AppSettings::OpenAiModel);
    configuration.smallModel = AppSettings::shared().value(AppSettings::OpenAiSmallModel);
    return configuration;
}

OpenAIService::OpenAIService()
    : OpenAIService(Configuration::fromSettings())
{
}

OpenAIService::OpenAIService(Configuration configuration)
    : m_configuration(std::move(configuration))
{
}

OpenAIService::Factory OpenAIService::orFromSettings(Factory factory)
{
    // An empty std::function throws when it is called, so callers that may hold one pass it
    // through here first.
    if (factory)
        return factory;
    return [] { return OpenAIService(); };
}

QUrl OpenAIService::chatCompletionsUrl() const
{
    return endpoint(m_configuration.baseUrl, QStringLiteral("/v1/chat/completions"));
}

QUrl OpenAIService::responsesUrl() const
{
    return endpoint(m_configuration.baseUrl, QStringLiteral("/v1/responses"));
}

QString OpenAIService::screenshotAnalysisPrompt()
{
    return QStringLiteral(
        "You are an expert AI assistant that analyzes screenshots and provides helpful insights. You can see the entire "
        "screen including all applications, windows, text, UI elements, and content. When analyzing screenshots, be "
        "specific about what you observe and provide actionable insights. If asked about specific elements, describe "
        "their location, appearance, and context within the screen.");
}

QString OpenAIService::messageTemplatePrompt()
{
    return QStringLiteral("You are a professional AI assistant helping to generate high-quality message templates. "
                          "Keep responses concise and professional.\n\n")
        + CommunicationRules::block();
}

// Asks the larger model about a screenshot. The system prompt goes first, then one user message
// with the question ahead of the picture.
QCoro::Task<OpenAIResult<QString>> OpenAIService::sendVisionRequest(QString prompt, QString screenshotBase64) const
{
    // Copied, like the address, before the first wait. After that the coroutine no longer touches
    // this object, so a client made for a single question may be destroyed while the answer is
    // still on its way. The other calls do the same.
    const Configuration configuration = m_configuration;
    const QUrl url = chatCompletionsUrl();
    const ChatLines lines{QStringLiteral("Sending vision request to API"), QStringLiteral("Error during vision request - ")};
    printLine(QStringLiteral("Preparing vision request with screenshot"));

    VisionChatRequest request;
    request.model = configuration.model;
    request.maxTokens = visionTokenLimit;
    request.messages = {
        {QStringLiteral("system"), {VisionContent::textPart(screenshotAnalysisPrompt())}},
        {QStringLiteral("user"), {VisionContent::textPart(prompt), VisionContent::jpegPart(screenshotBase64)}},
    };
    // The lambda uses the same constant as the request, so the limit named in a CutOff error is
    // the one that was sent. A limit changed in one place must be changed in the other.
    co_return co_await chatAnswer(configuration, url, encoded(request.toJson()), lines, true, [](const OpenAIWire::ChatResponse &response) {
        return trimmedAnswer(response, visionTokenLimit, QStringLiteral("Successfully generated text with vision of length: "));
    });
}

// The same path as the vision call, but with plain text messages and the small model.
QCoro::Task<OpenAIResult<QString>> OpenAIService::sendPromptRequest(QString prompt) const
{
    const Configuration configuration = m_configuration;
    const QUrl url = chatCompletionsUrl();
    const ChatLines lines{QStringLiteral("Sending request to API"), QStringLiteral("Error during request - ")};
    printLine(QStringLiteral("Preparing request for prompt"));

    ChatRequest request;
    request.model = configuration.smallModel;
    request.maxCompletionTokens = promptTokenLimit;
    request.messages = {{QStringLiteral("system"), messageTemplatePrompt()}, {QStringLiteral("user"), prompt}};
    co_return co_await chatAnswer(configuration, url, encoded(request.toJson()), lines, true, [](const OpenAIWire::ChatResponse &response) {
        return trimmedAnswer(response, promptTokenLimit, QStringLiteral("Successfully generated text of length: "));
    });
}

QCoro::Task<OpenAIResult<QString>> OpenAIService::sendFunctionCallRequest(QList<ChatMessage> messages, FunctionDefinition function,
                                                                          qint64 tokenLimit) const
{
    const Configuration configuration = m_configuration;
    const QUrl url = chatCompletionsUrl();
    const ChatLines lines{QStringLiteral("Sending function call request to API"), QStringLiteral("Error during function call - ")};
    printLine(QStringLiteral("Preparing function call request"));

    ChatRequest request;
    request.model = configuration.smallModel;
    request.maxCompletionTokens = tokenLimit;
    request.messages = messages;
    request.tools = QList<FunctionTool>{FunctionTool{QStringLiteral("function"), function}};
    // "auto" leaves it to the model whether to call the function, which is why
    // functionCallAnswer() also accepts plain content.
    request.toolChoice = QStringLiteral("auto");
    // Usage is not printed for these calls. The name and the limit are captured by value because
    // the reader runs after the answer has arrived.
    co_return co_await chatAnswer(configuration, url, encoded(request.toJson()), lines, false,
                                  [name = function.name, tokenLimit](const OpenAIWire::ChatResponse &response) {
                                      return functionCallAnswer(response, name, tokenLimit);
                                  });
}

// Bypasses chatAnswer(), so a failure is neither printed nor logged here; it reaches the caller in
// the result alone. An API error's body still has the key removed.
QCoro::Task<OpenAIResult<QString>> OpenAIService::sendChatBody(QJsonObject body) const
{
    const Configuration configuration = m_configuration;
    const QUrl url = chatCompletionsUrl();
    if (const auto problem = configurationProblem(configuration, url))
        co_return *problem;
    const Exchange exchange = co_await post(configuration, url, encoded(body));
    if (exchange.failure)
        co_return *exchange.failure;
    if (exchange.status != 200)
        co_return OpenAIError{OpenAIError::Kind::ApiError, withoutSecret(bodyText(exchange.body), configuration.apiKey), exchange.status};
    co_return firstChoiceContent(exchange.body);
}

QCoro::Task<OpenAIResult<OpenAIService::ResponsesAPIResponse>> OpenAIService::createResponse(QString input,
                                                                                              std::optional<QString> previousResponseId) const
{
    const Configuration configuration = m_configuration;
    const QUrl url = responsesUrl();
    const ResponsesLines lines{QStringLiteral("Responses API status code: "),
                               QStringLiteral("Successfully created response with ID: "),
                               QStringLiteral("Error during Responses API request - ")};
    printLine(QStringLiteral("Creating response with Responses API"));

    // An absent previousResponseId leaves the field out of the JSON, so the request refers to no
    // earlier answer.
    ResponsesRequest request;
    request.model = configuration.smallModel;
    request.input = input;
    request.previousResponseId = previousResponseId;
    co_return co_await responsesAnswer(configuration, url, request, lines);
}

QCoro::Task<OpenAIResult<OpenAIService::ResponsesAPIResponse>> OpenAIService::createResponseWithScreenshot(
    QString input, QString screenshotBase64, std::optional<QString> previousResponseId) const
{
    const Configuration configuration = m_configuration;
    const QUrl url = responsesUrl();
    const ResponsesLines lines{QStringLiteral("Responses API (with screenshot) status code: "),
                               QStringLiteral("Successfully created response with screenshot, ID: "),
                               QStringLiteral("Error during Responses API request with screenshot - ")};
    printLine(QStringLiteral("Creating response with screenshot using Responses API"));

    ResponsesRequest request;
    request.model = configuration.model;
    // One user message with two parts, each filling just the field of its type. The picture is a
    // data URL given as a plain string, unlike in the vision chat, where it sits inside an object.
    request.input = QList<ResponsesAPIMessage>{ResponsesAPIMessage{
        QStringLiteral("user"),
        {ResponseContent{QStringLiteral("input_text"), input, std::nullopt},
         ResponseContent{QStringLiteral("input_image"), std::nullopt, QStringLiteral("data:image/jpeg;base64,") + screenshotBase64}}}};
    request.previousResponseId = previousResponseId;
    co_return co_await responsesAnswer(configuration, url, request, lines);
}
