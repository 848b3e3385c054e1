/*
 * Encodes the query, path segments and JSON body of a request, and looks up headers in a response.
 */
#include "platform/backend/BackendHttp.h"

#include <QJsonDocument>
#include <QUrl>

QByteArray BackendHttpRequest::encodedQuery() const
{
    QByteArray encoded;
    for (const auto &[name, value] : query) {
        if (!encoded.isEmpty())
            encoded.append('&');
        // Name and value are encoded before joining, so an & or = inside them cannot split the
        // query.
        encoded.append(QUrl::toPercentEncoding(name));
        encoded.append('=');
        encoded.append(QUrl::toPercentEncoding(value));
    }
    return encoded;
}

QString BackendHttpRequest::encodedSegment(const QString &segment)
{
    // A slash becomes %2F, so the text stays one segment; a whole path must not be passed.
    return QString::fromLatin1(QUrl::toPercentEncoding(segment));
}

BackendHttpRequest BackendHttpRequest::json(QByteArray method, QString path, const QJsonObject &body)
{
    BackendHttpRequest request;
    request.method = std::move(method);
    request.path = std::move(path);
    request.body = QJsonDocument(body).toJson(QJsonDocument::Compact);
    request.headers.append({QByteArrayLiteral("Content-Type"), QByteArrayLiteral("application/json")});
    return request;
}

QByteArray BackendHttpResponse::header(const QByteArray &name) const
{
    // The first matching header wins when a name is repeated.
    for (const auto &[key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    }
    return {};
}
