/*
 * Turns an error of the AI client into text: description gives a sentence for its kind, and
 * fullText puts the kind's name in front of it.
 */
#include "services/ai/OpenAIError.h"

#include "platform/AppSettings.h"

QString OpenAIError::description() const
{
    switch (kind) {
    case Kind::MissingApiKey:
        // Both values go into one arg call, so a "%1" inside the path isn't replaced.
        return QStringLiteral("The AI service has no API key: set %1 in the environment or in %2.")
            .arg(AppSettings::OpenAiApiKey, AppSettings::configFilePath());
    case Kind::InvalidBaseUrl:
        return QStringLiteral("The AI service address in %1 is not a valid http or https address: %2")
            .arg(AppSettings::OpenAiBaseUrl, detail);
    case Kind::NetworkError:
        return QStringLiteral("The AI service could not be reached: %1").arg(detail);
    case Kind::TimedOut:
        return QStringLiteral("The AI service did not answer in time: %1").arg(detail);
    case Kind::InvalidResponse:
        return QStringLiteral("The AI service's answer was not an HTTP response.");
    case Kind::ApiError:
        // The detail goes in last, since a later arg call would replace any place marker inside
        // it.
        return QStringLiteral("The AI service answered with status %1: %2").arg(statusCode).arg(detail);
    case Kind::DecodingFailed:
        return QStringLiteral("The AI service's answer could not be read: %1").arg(detail);
    case Kind::NoChoicesReturned:
        return QStringLiteral("The AI service returned no choices.");
    case Kind::EmptyAnswer:
        return QStringLiteral("The AI service returned an empty answer.");
    case Kind::CutOff:
        return QStringLiteral("The AI service's answer was cut off before it was complete: %1").arg(detail);
    }
    return detail;
}

QString OpenAIError::fullText() const
{
    // The names are indexed by the enum value without a check, so they must follow the order of
    // Kind, and a new kind needs a name here. Status 429 gives "OpenAIError.apiError(The AI
    // service answered with status 429: ...)".
    static const char *const names[] = {"missingApiKey", "invalidBaseUrl", "networkError", "timedOut", "invalidResponse",
                                        "apiError", "decodingFailed", "noChoicesReturned", "emptyAnswer", "cutOff"};
    return QStringLiteral("OpenAIError.%1(%2)").arg(QLatin1String(names[static_cast<int>(kind)]), description());
}
