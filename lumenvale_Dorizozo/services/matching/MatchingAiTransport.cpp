/*
 * Sends a chat request to an OpenAI-style completions endpoint and returns the answer's text, or
 * nothing once the attempts have failed. Each attempt builds the body, waits for the rate limiter,
 * posts under a deadline and has the reply read into either text or a MatchingError. The error's
 * domain, code and HTTP status decide whether another attempt follows after a growing pause.
 * Cancellation is checked before sending, while the reply is awaited and during the pause. Console
 * lines go through one helper that blanks out the API key.
 */
#include "services/matching/MatchingAiTransport.h"

#include "platform/AppSettings.h"
#include "platform/DelayScale.h"
#include "platform/ReplyWait.h"
#include "services/matching/MatchingConsole.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QStringDecoder>
#include <QTimer>
#include <QUrl>

#include <variant>

namespace {

// The engine's network session; it lives on the main thread with the application, so that a
// reply never dies with an engine that is being torn down.
QNetworkAccessManager *sharedManager()
{
    // A QPointer turns null when the application deletes its child, so a later call sees that
    // instead of a dangling pointer.
    static QPointer<QNetworkAccessManager> manager;
    if (!manager)
        manager = new QNetworkAccessManager(QCoreApplication::instance());
    return manager;
}

// Accepts "https://host", "https://host/" and "https://host/v1" alike.
QUrl chatCompletionsUrl(const QString &baseUrl)
{
    QString base = baseUrl.trimmed();
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    if (base.endsWith(QLatin1String("/v1")))
        base.chop(3);
    return QUrl(base + QStringLiteral("/v1/chat/completions"));
}

// An empty base address leaves only the path "/v1/chat/completions", which has no scheme or host
// and is refused here.
bool isWebUrl(const QUrl &url)
{
    return url.isValid() && !url.host().isEmpty()
        && (url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https"));
}

// The code chosen here decides about retries: isRetryable accepts refused, lost, absent and
// timed-out connections, but not an unknown host or the default case. The description is passed on
// as given, so the caller must remove the key from it first.
MatchingError networkError(QNetworkReply::NetworkError error, const QString &description)
{
    switch (error) {
    case QNetworkReply::ConnectionRefusedError:
        return {MatchingError::networkDomain, MatchingError::CannotConnectToHost, description};
    case QNetworkReply::RemoteHostClosedError:
        return {MatchingError::networkDomain, MatchingError::ConnectionLost, description};
    case QNetworkReply::HostNotFoundError:
        return {MatchingError::networkDomain, MatchingError::CannotFindHost, description};
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError:
        return {MatchingError::networkDomain, MatchingError::NotConnected, description};
    case QNetworkReply::TimeoutError:
        return {MatchingError::networkDomain, MatchingError::TimedOut, description};
    default:
        return {MatchingError::networkDomain, MatchingError::OtherNetworkFailure, description};
    }
}

// Belongs to the network domain, but isRetryable does not list its code, so a cancelled attempt is
// not repeated.
MatchingError cancelledError()
{
    return {MatchingError::networkDomain, MatchingError::Cancelled, QStringLiteral("cancelled")};
}

// The HTTP status travels with the error because isRetryable needs it to judge an empty answer.
MatchingError matchingError(int code, const QString &description, int httpStatus)
{
    return {MatchingError::matchingDomain, code, description, httpStatus};
}

// Prompts, response bodies and error texts are all printed through here, so a new log line should
// use it too; a direct print would skip the key's removal.
void matchingAiTransportPrint(const QString &line, const QString &apiKey)
{
    MatchingConsole::print(MatchingAiTransport::withoutSecret(line, apiKey));
}

// The answer's text, or the error the attempt ends with; prints the reading's own lines.
std::variant<QString, MatchingError> readAnswer(const QString &tag, const MatchingAiTransport::Exchange &exchange,
                                                const QString &apiKey)
{
    // The checks run from the least to the most specific: no body, no JSON object, an error
    // reported by the service, then no readable answer. The HTTP status is not tested, only
    // recorded, so an error status with a JSON error body ends as an API error carrying the
    // service's own message.
    if (exchange.body.isEmpty()) {
        matchingAiTransportPrint(QStringLiteral("[%1] WARNING: Received empty data from API").arg(tag), apiKey);
        return matchingError(3, QStringLiteral("Empty data received from API"), exchange.status);
    }
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(exchange.body, &parseError);
    if (parseError.error != QJsonParseError::NoError || !document.isObject()) {
        matchingAiTransportPrint(QStringLiteral("[%1] Failed to parse JSON: ").arg(tag) + MatchingAiTransport::bodyText(exchange.body), apiKey);
        return matchingError(6, QStringLiteral("Invalid JSON response"), exchange.status);
    }
    const QJsonObject object = document.object();
    const QJsonValue error = object.value(QStringLiteral("error"));
    // Needs an object with a text message; "error": null or another shape falls through to the
    // search for an answer.
    if (error.isObject() && error.toObject().value(QStringLiteral("message")).isString()) {
        // Cleaned before it is stored as well as printed, since the message leaves this function
        // inside the error.
        const QString message = MatchingAiTransport::withoutSecret(error.toObject().value(QStringLiteral("message")).toString(), apiKey);
        matchingAiTransportPrint(QStringLiteral("[%1] API error: ").arg(tag) + message, apiKey);
        return MatchingError{MatchingError::apiDomain, 4, message, exchange.status};
    }
    const std::optional<QString> content = MatchingAiTransport::firstChoiceContent(object);
    if (!content) {
        matchingAiTransportPrint(QStringLiteral("[%1] Failed to parse response: ").arg(tag) + MatchingAiTransport::bodyText(exchange.body), apiKey);
        // Code 5 is not retried, in contrast to code 6: the JSON was well formed but held no
        // answer text.
        return matchingError(5, QStringLiteral("Failed to parse API response"), exchange.status);
    }
    return *content;
}

QString secondsText(std::chrono::milliseconds duration)
{
    // Going through a floating-point duration keeps the fraction: 1500 ms gives "1.5", where a
    // cast to whole seconds would give 1.
    return QString::number(std::chrono::duration<double>(duration).count(), 'f', 1);
}

} // namespace

MatchingAiConfiguration MatchingAiConfiguration::fromSettings()
{
    // Fields not set here, such as requestTimeout, keep the defaults of the type.
    MatchingAiConfiguration configuration;
    configuration.baseUrl = AppSettings::shared().openAiBaseUrl();
    configuration.apiKey = AppSettings::shared().value(AppSettings::OpenAiApiKey);
    configuration.model = AppSettings::shared().value(AppSettings::OpenAiSmallModel);
    return configuration;
}

std::optional<QString> MatchingAiConfiguration::missingSetting() const
{
    // The key is tested first, so with both settings unusable the key is the one named. A key of
    // spaces counts as missing.
    if (apiKey.trimmed().isEmpty())
        return AppSettings::OpenAiApiKey;
    // Tests the completed address, built exactly as post() builds it, so what passes here is what
    // gets requested.
    if (!isWebUrl(chatCompletionsUrl(baseUrl)))
        return AppSettings::OpenAiBaseUrl;
    return std::nullopt;
}

bool MatchingError::isRetryable() const
{
    // An error reported by the service is retried whatever its HTTP status; the setup domain falls
    // through to false, since waiting does not supply a setting.
    if (domain == apiDomain)
        return true;
    if (domain == networkDomain)
        return code == TimedOut || code == CannotConnectToHost || code == ConnectionLost || code == NotConnected;
    if (domain == matchingDomain) {
        // An empty answer with a busy or failing status is as transient as one with a body.
        const bool transientStatus = httpStatus == 429 || httpStatus >= 500;
        // Broken JSON (6) is retried under any status, an empty body (3) only with 429 or from 500
        // up: empty with 503 is tried again, empty with 200 is not.
        return code == 6 || (code == 3 && transientStatus);
    }
    return false;
}

QJsonObject MatchingAiTransport::chatBody(const QString &model, const QString &systemText, const QString &prompt)
{
    QJsonArray messages;
    messages.append(QJsonObject{{QStringLiteral("role"), QStringLiteral("system")}, {QStringLiteral("content"), systemText}});
    messages.append(QJsonObject{{QStringLiteral("role"), QStringLiteral("user")}, {QStringLiteral("content"), prompt}});
    return QJsonObject{{QStringLiteral("model"), model}, {QStringLiteral("messages"), messages}};
}

std::optional<QString> MatchingAiTransport::firstChoiceContent(const QJsonObject &answer)
{
    const QJsonValue choices = answer.value(QStringLiteral("choices"));
    // Only the first choice is read. A missing key yields an undefined value, which fails
    // isArray(), so no separate test for presence is needed.
    if (!choices.isArray() || choices.toArray().isEmpty() || !choices.toArray().first().isObject())
        return std::nullopt;
    const QJsonValue message = choices.toArray().first().toObject().value(QStringLiteral("message"));
    const QJsonValue content = message.toObject().value(QStringLiteral("content"));
    // A null or missing content gives nothing, whereas an empty string is returned as a valid
    // answer. Converting a non-object message above merely yields an empty object, so this check
    // may come after it.
    if (!message.isObject() || !content.isString())
        return std::nullopt;
    return content.toString();
}

QString MatchingAiTransport::bodyText(const QByteArray &body)
{
    // Stateless makes a sequence cut off at the end of the body an error instead of holding it
    // back for more input.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringConverter::Flag::Stateless);
    const QString text = decoder(body);
    // hasError() means something only after the decoding, which happens when the line above
    // converts the result to a QString.
    return decoder.hasError() ? QStringLiteral("Unable to decode response") : text;
}

QString MatchingAiTransport::withoutSecret(QString text, const QString &apiKey)
{
    // Replacing an empty string would insert the mark between all characters of the text.
    if (!apiKey.isEmpty())
        text.replace(apiKey, QStringLiteral("[redacted]"));
    return text;
}

// One request, without retries. The result holds either a failure or a status with a body, and
// callers must look at the failure first. The parameters are taken by value because the coroutine
// outlives the caller's expression while it is suspended.
QCoro::Task<MatchingAiTransport::Exchange> MatchingAiTransport::post(MatchingAiConfiguration configuration, QJsonObject body,
                                                                    std::chrono::milliseconds timeout,
                                                                    MatchingCancellation::Token token)
{
    Exchange exchange;
    // A stopped analysis sends nothing more.
    if (token.isCancelled()) {
        exchange.failure = cancelledError();
        co_return exchange;
    }
    const QUrl url = chatCompletionsUrl(configuration.baseUrl);
    // Checked before anything is sent; the setup error names the setting but not its value.
    if (const std::optional<QString> missing = configuration.missingSetting()) {
        exchange.failure = MatchingError{MatchingError::setupDomain, 1,
                                         QStringLiteral("The setting %1 is missing or not a web address").arg(*missing)};
        co_return exchange;
    }
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    request.setRawHeader("Authorization", "Bearer " + configuration.apiKey.toUtf8());
    // A redirect would carry the key wherever it points; only the configured host gets it.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);

    QPointer<QNetworkReply> reply = sharedManager()->post(request, QJsonDocument(body).toJson(QJsonDocument::Compact));
    // Declared before the deadline and so destroyed after it: the lambdas that write to these
    // flags are disconnected while the flags still exist.
    bool timedOut = false;
    bool cancelled = false;
    // The deadline is this frame's: it and both connections, which touch the frame's flags,
    // end with the frame, however long the reply outlives it.
    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(&deadline, &QTimer::timeout, [&timedOut, reply] {
        // Set before abort(), which emits finished(); whoever wakes on that signal must already
        // find the reason recorded.
        timedOut = true;
        if (reply)
            reply->abort();
    });
    // A token without a source cannot be cancelled midway. Nothing suspends between the check at
    // the top and this connection, so a cancellation cannot slip in between.
    if (MatchingCancellation *source = token.source()) {
        QObject::connect(source, &MatchingCancellation::cancelled, &deadline, [&cancelled, reply] {
            cancelled = true;
            if (reply)
                reply->abort();
        });
    }
    // The answer ends the deadline as it comes, not when this frame resumes after it.
    QObject::connect(reply, &QNetworkReply::finished, &deadline, &QTimer::stop);
    // Started once and not renewed by arriving data, so it limits the whole exchange rather than a
    // silent stretch of it.
    deadline.start(DelayScale::scaled(timeout));

    const ReplyResult result = co_await ReplyWait(reply);

    // Codes below the proxy range are the connection's own failures; an HTTP error status is
    // an answer whose body decides.
    const bool connectionFailed = result.error != QNetworkReply::NoError && result.error < QNetworkReply::ProxyConnectionRefusedError;
    // An aborted reply also reports a connection error, so the two flags must be tested before
    // connectionFailed. Cancellation goes first because a time-out may be retried and a cancelled
    // analysis must not be.
    if (cancelled || token.isCancelled()) {
        exchange.failure = cancelledError();
    } else if (timedOut) {
        exchange.failure = MatchingError{MatchingError::networkDomain, MatchingError::TimedOut,
                                         QStringLiteral("The request timed out.")};
    } else if (connectionFailed || result.httpStatus == 0) {
        // Also reached by a proxy failure that brought no HTTP status; networkError gives it the
        // general code, which is not retried.
        exchange.failure = networkError(result.error, withoutSecret(result.errorString, configuration.apiKey));
    } else {
        // Error statuses such as 429 or 500 arrive here too, with no failure set, and are left to
        // readAnswer.
        exchange.status = result.httpStatus;
        exchange.body = result.body;
    }
    co_return exchange;
}

QCoro::Task<std::optional<QString>> MatchingAiTransport::chat(std::shared_ptr<MatchingRateLimiter> limiter,
                                                              MatchingAiConfiguration configuration, ChatRequest request,
                                                              MatchingCancellation::Token token)
{
    // Both references point into parameters held by this coroutine's frame, so they stay valid
    // across each co_await.
    const QString &tag = request.tag;
    const QString &key = configuration.apiKey;
    // The first attempt is retry 0, which allows at most maxRetries + 1 attempts. The loop has no
    // end condition; it is left by returning an answer or by a break.
    for (int retry = 0;; ++retry) {
        matchingAiTransportPrint(request.attemptLine(retry + 1), key);
        matchingAiTransportPrint(QStringLiteral("[%1] Setting timeout to %2 seconds").arg(tag, secondsText(configuration.requestTimeout)), key);
        const QString prompt = request.prompt();
        const QJsonObject body = chatBody(configuration.model, request.systemText, prompt);
        matchingAiTransportPrint(QStringLiteral("[%1 Prompt]: --- START ---").arg(tag), key);
        matchingAiTransportPrint(prompt, key);
        matchingAiTransportPrint(QStringLiteral("--- END ---"), key);
        matchingAiTransportPrint(QStringLiteral("[%1] Sending API request to OpenAI").arg(tag), key);
        // Waited for on each attempt, so that retries count against the rate limit as well.
        co_await limiter->waitIfNeeded();

        std::variant<QString, MatchingError> outcome = MatchingError{};
        // The analysis may have been cancelled during the rate limiter's wait, so the token is
        // looked at again before sending.
        if (token.isCancelled()) {
            outcome = cancelledError();
        } else {
            const Exchange exchange = co_await post(configuration, body, configuration.requestTimeout, token);
            if (exchange.failure) {
                outcome = *exchange.failure;
            } else {
                matchingAiTransportPrint(QStringLiteral("[%1] Received HTTP status: %2").arg(tag).arg(exchange.status), key);
                outcome = readAnswer(tag, exchange, key);
            }
        }
        if (const QString *answer = std::get_if<QString>(&outcome))
            co_return *answer;

        const MatchingError &error = std::get<MatchingError>(outcome);
        // Names and service texts are joined with + after the arg() calls, so a "%1" inside them
        // is not taken for a place marker.
        matchingAiTransportPrint(QStringLiteral("[%1] Error on attempt %2 for investor ").arg(tag).arg(retry + 1) + request.investorName
                  + QStringLiteral(". Details - Domain: ") + error.domain + QStringLiteral(", Code: ")
                  + QString::number(error.code) + QStringLiteral(", Description: ") + error.description,
              key);
        if (error.isRetryable() && retry < maxRetries && !token.isCancelled()) {
            // The pause doubles: 2000 ms after the first attempt, 4000 ms after the second, 8000
            // ms after the third.
            const std::chrono::milliseconds wait{1000LL << (retry + 1)};
            matchingAiTransportPrint(QStringLiteral("[%1] Retrying in %2 seconds...").arg(tag, secondsText(wait)), key);
            const bool slept = co_await MatchingCancellation::sleep(token, wait);
            // A false result means the token was cancelled during the pause; leaving at once
            // avoids another attempt for an abandoned analysis.
            if (!slept) {
                matchingAiTransportPrint(QStringLiteral("[%1] Task sleep failed, aborting retries. Error: the analysis was cancelled").arg(tag), key);
                break;
            }
            continue;
        }
        matchingAiTransportPrint(retry == maxRetries ? QStringLiteral("[%1] Max retries exceeded.").arg(tag)
                                  : QStringLiteral("[%1] Non-retryable error encountered.").arg(tag),
              key);
        break;
    }
    // Failed, unretryable and cancelled requests all end here. The caller gets only an empty
    // result; the reason is found in the printed lines alone.
    matchingAiTransportPrint(QStringLiteral("[%1] All retries failed for investor %2").arg(tag, request.investorName), key);
    co_return std::nullopt;
}
