/*
 * Makes Failure values from a chosen cause, from fixed words, from a backend error or from a
 * file's error state. Each factory fills the cause, which picks the wording, and the technical
 * detail, which is kept for the log.
 */
#include "services/failure/Failure.h"

#include "platform/backend/BackendError.h"

#include <QFileDevice>

#include <utility>

namespace {

Failure::Cause causeOfBackendKind(BackendError::Kind kind)
{
    // There is no default label, so a compiler can warn when a new kind is not handled; a value
    // outside the enumeration falls through to BackendRefused.
    switch (kind) {
    case BackendError::Kind::Network:
        return Failure::Cause::BackendUnreachable;
    case BackendError::Kind::Unauthorized:
        return Failure::Cause::SessionEnded;
    case BackendError::Kind::Forbidden:
        return Failure::Cause::NotAllowed;
    case BackendError::Kind::NotFound:
        return Failure::Cause::NotFound;
    case BackendError::Kind::Conflict:
        return Failure::Cause::Conflict;
    case BackendError::Kind::BadRequest:
        return Failure::Cause::BackendRefused;
    case BackendError::Kind::PayloadTooLarge:
        return Failure::Cause::TooLarge;
    case BackendError::Kind::Server:
        return Failure::Cause::ServerTrouble;
    case BackendError::Kind::Decoding:
        return Failure::Cause::AnswerUnreadable;
    }
    return Failure::Cause::BackendRefused;
}

} // namespace

Failure::Failure(Cause cause, QString detail, QString words)
    : cause(cause)
    , m_detail(std::move(detail))
    , m_words(std::move(words))
{
}

Failure Failure::because(Cause cause, QString detail)
{
    return {cause, std::move(detail), {}};
}

Failure Failure::worded(FixedWords words)
{
    // The sentence serves as the log detail too, since there is no other text to log.
    return {Cause::Worded, words.text(), words.text()};
}

Failure Failure::worded(FixedWords words, QString detail)
{
    return {Cause::Worded, std::move(detail), words.text()};
}

Failure Failure::fromBackend(const BackendError &error)
{
    QString detail = BackendError::kindName(error.kind);
    // A status of 0 is left out of the detail. With 503 the detail starts as the kind's name, then
    // " (HTTP 503): " and the description.
    if (error.httpStatus != 0)
        detail += QStringLiteral(" (HTTP %1)").arg(error.httpStatus);
    detail += QStringLiteral(": ") + error.description();
    if (!error.code.isEmpty())
        detail += QStringLiteral(" Code: ") + error.code;
    if (!error.details.isEmpty())
        detail += QStringLiteral(" Details: ") + error.details;
    return because(causeOfBackendKind(error.kind), detail);
}

Failure Failure::fromFile(const QFileDevice &file)
{
    const QString detail = file.fileName() + QStringLiteral(": ") + file.errorString();
    // Reads the error the file holds at the time of the call, so call this before another
    // operation on the file changes it. Anything but ResourceError counts as FileUnreadable.
    return because(file.error() == QFileDevice::ResourceError ? Cause::DiskFull : Cause::FileUnreadable, detail);
}
