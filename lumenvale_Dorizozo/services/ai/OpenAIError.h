// What went wrong with one request to the AI completion service, and the value-or-error
// result that every AI client operation returns.
#pragma once

#include <QString>

#include <utility>
#include <variant>

struct OpenAIError
{
    enum class Kind {
        MissingApiKey,     // OPENAI_API_KEY is not set
        InvalidBaseUrl,    // OPENAI_BASE_URL is not an http(s) address
        NetworkError,      // the transport failed: no connection, reset, cancelled
        TimedOut,          // no complete answer within the request time-out
        InvalidResponse,   // the answer was not an HTTP response
        ApiError,          // an HTTP status other than 200
        DecodingFailed,    // the body did not have the expected JSON shape
        NoChoicesReturned, // a chat completion with an empty "choices" list
        EmptyAnswer,       // a well-formed answer without any text
        CutOff,            // the answer stopped at the token limit or is marked incomplete
    };

    Kind kind = Kind::NetworkError;
    // The failure's detail: the response body of an API error, the transport's message, the
    // decoding problem, the reason an answer is incomplete. Never holds the API key.
    QString detail;
    int statusCode = 0;

    // A sentence for logs and for the people who read them.
    QString description() const;
    // The kind and the description together, for diagnostic lines.
    QString fullText() const;
};

// Either the operation's value or the error that stopped it.
template<typename T>
class OpenAIResult
{
public:
    OpenAIResult(T value) : m_state(std::move(value)) {}
    OpenAIResult(OpenAIError error) : m_state(std::move(error)) {}

    bool ok() const { return std::holds_alternative<T>(m_state); }
    const T &value() const { return std::get<T>(m_state); }
    const OpenAIError &error() const { return std::get<OpenAIError>(m_state); }

private:
    std::variant<T, OpenAIError> m_state;
};
