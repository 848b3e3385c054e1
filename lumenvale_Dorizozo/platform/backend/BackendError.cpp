/*
 * Turns failures of backend calls into one error value and that value into text. The three plain
 * factories set a fixed kind with status 0, while fromHttp() takes the kind from the status alone
 * and uses the JSON body just for message, code and details. description() prefers the stored
 * message and falls back on a sentence for the kind. redacted() works on a copy, so the original
 * error still holds its full text.
 */
#include "platform/backend/BackendError.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

namespace {

// The order of keys is their priority: the first one holding a non-empty string or a number wins.
// With {"error_code", "code"}, a body of {"code": 422} gives "422", and one that also has
// "error_code": "weak_password" gives "weak_password".
QString firstText(const QJsonObject &object, std::initializer_list<const char *> keys)
{
    for (const char *key : keys) {
        const QJsonValue value = object.value(QLatin1String(key));
        if (value.isString() && !value.toString().isEmpty())
            return value.toString();
        if (value.isDouble())
            return QString::number(value.toInteger());
    }
    return {};
}

} // namespace

BackendError BackendError::network(QString message)
{
    return {Kind::Network, 0, std::move(message), {}, {}};
}

BackendError BackendError::decoding(QString message)
{
    return {Kind::Decoding, 0, std::move(message), {}, {}};
}

BackendError BackendError::badRequest(QString message)
{
    return {Kind::BadRequest, 0, std::move(message), {}, {}};
}

BackendError BackendError::fromHttp(int httpStatus, const QByteArray &body)
{
    BackendError error{kindForStatus(httpStatus), httpStatus, {}, {}, {}};
    // A body that is not a JSON object yields an empty object here, so the three texts stay empty
    // and description() speaks for the kind.
    const QJsonObject object = QJsonDocument::fromJson(body).object();
    error.message = firstText(object, {"message", "msg", "error_description", "error"});
    // An auth answer names its refusal in error_code ("weak_password") and its status in code.
    error.code = firstText(object, {"error_code", "code"});
    // The hint is kept just when details is missing or empty.
    error.details = firstText(object, {"details", "hint"});
    return error;
}

BackendError::Kind BackendError::kindForStatus(int httpStatus)
{
    switch (httpStatus) {
    case 401:
        return Kind::Unauthorized;
    case 403:
        return Kind::Forbidden;
    case 404:
        return Kind::NotFound;
    case 409:
        return Kind::Conflict;
    case 413:
        return Kind::PayloadTooLarge;
    default:
        // 503 becomes Server; 400, 422 or 429 become BadRequest, as does any unlisted status below
        // 500.
        return httpStatus >= 500 ? Kind::Server : Kind::BadRequest;
    }
}

QString BackendError::description() const
{
    if (!message.isEmpty())
        return message;
    switch (kind) {
    case Kind::Network:
        return QStringLiteral("Dorizozo could not reach its server. Check your internet connection and try again.");
    case Kind::Unauthorized:
        return QStringLiteral("You are not signed in, or your session has expired.");
    case Kind::Forbidden:
        return QStringLiteral("You are not allowed to do this.");
    case Kind::NotFound:
        return QStringLiteral("Nothing was found.");
    case Kind::Conflict:
        return QStringLiteral("This conflicts with data that already exists.");
    case Kind::BadRequest:
        return QStringLiteral("The Dorizozo server did not accept this request.");
    case Kind::PayloadTooLarge:
        return QStringLiteral("This is too large to save.");
    case Kind::Server:
        return QStringLiteral("The Dorizozo server ran into a problem. Try again in a moment.");
    case Kind::Decoding:
        return QStringLiteral("The Dorizozo server's answer could not be read. Try again in a moment.");
    }
    // Reached just for a value outside the enumerators. Without a default case, compilers can warn
    // when a new kind is left out of the switch.
    return {};
}

QString BackendError::kindName(Kind kind)
{
    switch (kind) {
    case Kind::Network:
        return QStringLiteral("network");
    case Kind::Unauthorized:
        return QStringLiteral("unauthorized");
    case Kind::Forbidden:
        return QStringLiteral("forbidden");
    case Kind::NotFound:
        return QStringLiteral("not found");
    case Kind::Conflict:
        return QStringLiteral("conflict");
    case Kind::BadRequest:
        return QStringLiteral("bad request");
    case Kind::PayloadTooLarge:
        return QStringLiteral("payload too large");
    case Kind::Server:
        return QStringLiteral("server");
    case Kind::Decoding:
        return QStringLiteral("decoding");
    }
    return {};
}

BackendError BackendError::redacted(const QStringList &secrets) const
{
    // Copying first keeps kind, httpStatus and closedBeforeAnswer, so callers can still react to
    // the redacted error.
    BackendError copy = *this;
    copy.message = redactedText(message, secrets);
    copy.code = redactedText(code, secrets);
    copy.details = redactedText(details, secrets);
    return copy;
}

QString BackendError::redactedText(QString text, const QStringList &secrets)
{
    // Matches three dot-separated parts, of which the last may be empty. Static, so the pattern is
    // built once.
    static const QRegularExpression signedToken(QStringLiteral("eyJ[A-Za-z0-9_-]{5,}\\.[A-Za-z0-9_-]{5,}\\.[A-Za-z0-9_-]*"));
    for (const QString &secret : secrets) {
        // An empty secret would match at every position, and a very short one would blot out parts
        // of ordinary words.
        if (secret.size() >= 4)
            text.replace(secret, QStringLiteral("[hidden]"));
    }
    text.replace(signedToken, QStringLiteral("[hidden]"));
    return text;
}
