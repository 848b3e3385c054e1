// The matching engine's own requests to the AI service: chat completions sent through the
// engine's request spacer, retried on transient failures with waits of 2, 4 and 8 s, read
// down to the first choice's text. The service address and key are settings; the key is
// sent only to that address and never appears in a console line.
#pragma once

#include "services/matching/MatchingCancellation.h"
#include "services/matching/MatchingRateLimiter.h"

#include <QByteArray>
#include <QJsonObject>
#include <QString>

#include <QCoro/QCoroTask>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

struct MatchingAiConfiguration
{
    QString baseUrl;
    QString apiKey;
    QString model = QStringLiteral("gpt-5-mini");
    std::chrono::milliseconds requestTimeout{240000};
    std::chrono::milliseconds summaryTimeout{120000};

    // OPENAI_BASE_URL, OPENAI_API_KEY and OPENAI_SMALL_MODEL from the application's settings.
    static MatchingAiConfiguration fromSettings();
    // The name of the setting that keeps requests from being sent, or nothing.
    std::optional<QString> missingSetting() const;
};

// Why one attempt failed: a domain, a code and a description, as the console lines show them.
struct MatchingError
{
    static inline const QString matchingDomain = QStringLiteral("MatchingError");
    static inline const QString apiDomain = QStringLiteral("APIError");
    static inline const QString networkDomain = QStringLiteral("NetworkError");
    static inline const QString setupDomain = QStringLiteral("SetupError");

    enum NetworkCode {
        Cancelled = -999,
        TimedOut = -1001,
        CannotFindHost = -1003,
        CannotConnectToHost = -1004,
        ConnectionLost = -1005,
        NotConnected = -1009,
        OtherNetworkFailure = -1,
    };

    QString domain;
    int code = 0;
    QString description;
    int httpStatus = 0;

    bool isRetryable() const;
};

class MatchingAiTransport
{
public:
    static constexpr int maxRetries = 3;

    struct ChatRequest
    {
        QString tag;          // "industry_overlap", "Final"
        QString investorName;
        QString systemText;
        // The attempt's first line, given the attempt number from 1.
        std::function<QString(int attempt)> attemptLine;
        // Built afresh for every attempt, after the time-out line.
        std::function<QString()> prompt;
    };

    // The answer text of the first attempt that succeeds, or nothing once every attempt failed
    // (or the token was cancelled). Prints the attempt and failure lines with the tag.
    static QCoro::Task<std::optional<QString>> chat(std::shared_ptr<MatchingRateLimiter> limiter,
                                                    MatchingAiConfiguration configuration, ChatRequest request,
                                                    MatchingCancellation::Token token);

    // What came back from one POST: a failure before any HTTP answer, or the status and body.
    struct Exchange
    {
        std::optional<MatchingError> failure;
        int status = 0;
        QByteArray body;
    };

    // One POST of `body` to the chat-completions endpoint, without spacing or retries.
    static QCoro::Task<Exchange> post(MatchingAiConfiguration configuration, QJsonObject body,
                                      std::chrono::milliseconds timeout, MatchingCancellation::Token token);

    // The body of a chat-completions request with one system and one user message.
    static QJsonObject chatBody(const QString &model, const QString &systemText, const QString &prompt);
    // "choices"[0].message.content of an answer body, when it is a string.
    static std::optional<QString> firstChoiceContent(const QJsonObject &answer);
    // The body as text for console lines, or "Unable to decode response" when it is not UTF-8.
    static QString bodyText(const QByteArray &body);
    // The text with the key replaced, for anything that is printed.
    static QString withoutSecret(QString text, const QString &apiKey);
};
