// The failure of a backend call, classified so callers can react (sign in again, show a
// message, retry), and BackendResult<T>, which holds either a call's value or its failure.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>
#include <utility>
#include <variant>

struct BackendError
{
    enum class Kind {
        Network,         // not reached, dropped, timed out or cancelled
        Unauthorized,    // 401: not signed in, bad credentials, expired or tampered token
        Forbidden,       // 403: signed in but the row, bucket or folder is not the user's
        NotFound,        // 404, or a single-row read that matched no row
        Conflict,        // 409, or a single-row read that matched several rows
        BadRequest,      // 400, 406, 422 and other refusals of the request's content
        PayloadTooLarge, // 413
        Server,          // 5xx
        Decoding,        // the answer was not the JSON it should have been
    };

    Kind kind = Kind::Network;
    int httpStatus = 0;  // 0 when no HTTP answer arrived
    QString message;     // the server's own message, or ours in plain words; never a secret
    QString code;        // the server's error code when it sent one (e.g. "23505", "PGRST116", "weak_password")
    QString details;     // the server's further details, when it sent any
    // Network: the server closed the connection before any answer, as a gateway does with a
    // request body over its limit.
    bool closedBeforeAnswer = false;

    static BackendError network(QString message);
    static BackendError decoding(QString message);
    static BackendError badRequest(QString message);
    // The error an HTTP error answer stands for, with the server's message and code.
    static BackendError fromHttp(int httpStatus, const QByteArray &body);
    // The kind that an HTTP status stands for.
    static Kind kindForStatus(int httpStatus);

    // A sentence for people: the message, or a plain description of the kind when there is none.
    QString description() const;
    static QString kindName(Kind kind);

    // The same error with every given secret, and anything shaped like a signed token,
    // replaced in its message, so the error can be shown and logged.
    BackendError redacted(const QStringList &secrets) const;
    static QString redactedText(QString text, const QStringList &secrets);
};

template<typename T>
class [[nodiscard]] BackendResult
{
public:
    BackendResult(T value) : m_state(std::in_place_index<0>, std::move(value)) {}
    BackendResult(BackendError error) : m_state(std::in_place_index<1>, std::move(error)) {}

    bool ok() const { return m_state.index() == 0; }
    explicit operator bool() const { return ok(); }

    // Only when ok().
    const T &value() const & { return std::get<0>(m_state); }
    T &value() & { return std::get<0>(m_state); }
    T &&value() && { return std::get<0>(std::move(m_state)); }
    const T *operator->() const { return &std::get<0>(m_state); }
    T valueOr(T fallback) const { return ok() ? value() : std::move(fallback); }

    // Only when !ok().
    const BackendError &error() const { return std::get<1>(m_state); }

private:
    std::variant<T, BackendError> m_state;
};

template<>
class [[nodiscard]] BackendResult<void>
{
public:
    BackendResult() = default;
    BackendResult(BackendError error) : m_error(std::move(error)) {}

    bool ok() const { return !m_error.has_value(); }
    explicit operator bool() const { return ok(); }
    const BackendError &error() const { return *m_error; }

private:
    std::optional<BackendError> m_error;
};
