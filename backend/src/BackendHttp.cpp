/*
 * Turns requests into values the handlers can read, and results or failures into JSON answers. A
 * body lives either in memory or in a spool file, and the size and loading methods hide which from
 * their callers. Error answers funnel one way: an ApiError becomes a JSON object, which is
 * compacted to bytes and given its status and content type by the byte-array form of json(). The
 * auth and storage errors build their own objects and join the same path.
 */
#include "BackendHttp.h"

#include "MemoryBudget.h"
#include "SpoolFile.h"

#include <QJsonDocument>

qint64 BackendRequest::bodySize() const { return bodyFile ? bodyFile->size() : body.size(); }

bool BackendRequest::loadBody()
{
    // A body already in memory counts as loaded, so calling this again is harmless.
    if (!bodyFile)
        return true;
    if (!bodyFile->readAll(&body))
        return false;
    // The file is let go only after a successful read; from then on bodySize() and
    // bodyBytesInMemory() both measure the bytes in memory.
    bodyFile.reset();
    return true;
}

// The first of duplicate keys wins. A missing key and a key with an empty value both come back
// empty; hasQuery() tells them apart.
QString BackendRequest::queryValue(const QString &key) const
{
    for (const auto &item : query) {
        if (item.first == key)
            return item.second;
    }
    return {};
}

bool BackendRequest::hasQuery(const QString &key) const
{
    for (const auto &item : query) {
        if (item.first == key)
            return true;
    }
    return false;
}

QHash<QString, QString> BackendRequest::preferences() const
{
    QHash<QString, QString> result;
    const QString prefer = QString::fromUtf8(header("prefer"));
    for (const QString &part : prefer.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QString entry = part.trimmed();
        const qsizetype equals = entry.indexOf(QLatin1Char('='));
        // An entry with no name or no equals sign is skipped: "return=representation, strict"
        // yields only "return". A repeated name keeps its last value.
        if (equals > 0)
            result.insert(entry.left(equals).trimmed(), entry.mid(equals + 1).trimmed());
    }
    return result;
}

qint64 BackendResponse::bodySize() const { return bodyFile ? bodyFile->size() : body.size(); }

BackendResponse BackendResponse::json(int status, const QByteArray &body)
{
    BackendResponse response;
    response.status = status;
    response.body = body;
    // setHeader() appends without replacing, so setting Content-Type again on this answer would
    // send it twice.
    response.setHeader("Content-Type", "application/json; charset=utf-8");
    return response;
}

BackendResponse BackendResponse::json(int status, const QJsonObject &object)
{
    return json(status, QJsonDocument(object).toJson(QJsonDocument::Compact));
}

BackendResponse BackendResponse::empty(int status)
{
    BackendResponse response;
    response.status = status;
    return response;
}

namespace {
// An empty text becomes JSON null, so the error object keeps all its keys.
QJsonValue textOrNull(const QString &text) { return text.isEmpty() ? QJsonValue() : QJsonValue(text); }
} // namespace

BackendResponse ApiError::toResponse() const
{
    QJsonObject object{{QStringLiteral("message"), message},
                       {QStringLiteral("code"), textOrNull(code)},
                       {QStringLiteral("details"), textOrNull(details)},
                       {QStringLiteral("hint"), textOrNull(hint)}};
    return BackendResponse::json(status, object);
}

ApiError ApiError::badRequest(const QString &code, const QString &message, const QString &details)
{
    return {400, code, message, details, {}};
}

ApiError ApiError::unknownColumn(const QString &table, const QString &column)
{
    // Both names are filled in by one arg() call, so a "%2" inside a table name is not itself
    // replaced.
    return {400, QStringLiteral("42703"), QStringLiteral("column %1.%2 does not exist").arg(table, column), {}, {}};
}

ApiError ApiError::unauthorized(const QString &message)
{
    return {401, QStringLiteral("PGRST301"), message, {}, {}};
}

ApiError ApiError::forbiddenRow(const QString &table)
{
    return {403, QStringLiteral("42501"),
            QStringLiteral("new row violates row-level security policy for table \"%1\"").arg(table), {}, {}};
}

ApiError ApiError::databaseFailure(const QString &message)
{
    static const QStringList limitsOfTheRequest = {QStringLiteral("too complex"), QStringLiteral("too large"),
                                                   QStringLiteral("too many"), QStringLiteral("too big"),
                                                   QStringLiteral("stack overflow")};
    // The cause is told from the message text alone: "too many SQL variables" gives 400 with that
    // text moved to details, while "disk I/O error" matches nothing and gives 500.
    for (const QString &fragment : limitsOfTheRequest) {
        if (message.contains(fragment, Qt::CaseInsensitive))
            return {400, QStringLiteral("54001"), QStringLiteral("The request is too complex"), message, {}};
    }
    return {500, QStringLiteral("XX000"), message, {}, {}};
}

BackendResponse authError(int status, const QString &error, const QString &description)
{
    // Here "code" is the numeric status, and the textual error goes under both "error" and
    // "error_code".
    return BackendResponse::json(status, QJsonObject{{QStringLiteral("error"), error},
                                                     {QStringLiteral("error_description"), description},
                                                     {QStringLiteral("error_code"), error},
                                                     {QStringLiteral("msg"), description},
                                                     {QStringLiteral("code"), status}});
}

BackendResponse storageError(int status, const QString &error, const QString &message)
{
    // The status is written as a string, so 503 is sent as "503".
    return BackendResponse::json(status, QJsonObject{{QStringLiteral("statusCode"), QString::number(status)},
                                                     {QStringLiteral("error"), error},
                                                     {QStringLiteral("message"), message}});
}
