// Turns a table request into the REST call that carries it, and the server's answer back
// into the shape the request asked for (count, single row).
#pragma once

#include "platform/backend/BackendError.h"
#include "platform/backend/BackendHttp.h"
#include "platform/backend/BackendQuery.h"

class TableRequestEncoder
{
public:
    // The HTTP request, or a BadRequest error when the request cannot be sent as built
    // (an update or delete without a filter, an empty filter group, a bad column name).
    static BackendResult<BackendHttpRequest> encode(const TableRequest &request);
    // The successful answer, shaped and checked as the request asked.
    static BackendResult<QueryResponse> decode(const TableRequest &request, const BackendHttpResponse &response);
    // The error of a failed answer, made precise for single-row reads.
    static BackendError refineError(const TableRequest &request, BackendError error);

    // Table, column and procedure names: letters, digits and underscores.
    static bool isIdentifier(const QString &name);
    // The number after "/" of a Content-Range header ("0-24/573", "*/0"); none for "*".
    static std::optional<qint64> countFromContentRange(const QByteArray &contentRange);
    // The JSON value of an answer body: null when empty, any JSON value otherwise.
    static std::optional<QJsonValue> parseJson(const QByteArray &body);
    // A column list with the white space outside double quotes removed.
    static QString compactColumns(const QString &columns);
};
