#include "BackendHttpServer.h"

#include "BackendService.h"

#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QTcpSocket>
#include <QUrl>

namespace {

QByteArray methodName(QHttpServerRequest::Method method)
{
    switch (method) {
    case QHttpServerRequest::Method::Get: return "GET";
    case QHttpServerRequest::Method::Put: return "PUT";
    case QHttpServerRequest::Method::Delete: return "DELETE";
    case QHttpServerRequest::Method::Post: return "POST";
    case QHttpServerRequest::Method::Head: return "HEAD";
    case QHttpServerRequest::Method::Options: return "OPTIONS";
    case QHttpServerRequest::Method::Patch: return "PATCH";
    default: return "OTHER";
    }
}

// Query text decoded as the hosted service decodes it: "+" is a space, then percent escapes.
QString decodeQueryPart(QByteArray part)
{
    part.replace('+', ' ');
    return QString::fromUtf8(QByteArray::fromPercentEncoding(part));
}

} // namespace

BackendHttpServer::BackendHttpServer(BackendService &service, QObject *parent)
    : QAbstractHttpServer(parent), m_service(service)
{
}

BackendRequest BackendHttpServer::toBackendRequest(const QHttpServerRequest &request)
{
    BackendRequest converted;
    converted.method = methodName(request.method());
    const QUrl url = request.url();
    converted.path = url.path(QUrl::FullyDecoded);
    const QByteArray query = url.query(QUrl::FullyEncoded).toUtf8();
    for (const QByteArray &item : query.split('&')) {
        if (item.isEmpty())
            continue;
        const qsizetype equals = item.indexOf('=');
        if (equals < 0)
            converted.query.append({decodeQueryPart(item), QString()});
        else
            converted.query.append({decodeQueryPart(item.left(equals)), decodeQueryPart(item.mid(equals + 1))});
    }
    for (const auto &[name, value] : request.headers())
        converted.headers.insert(name.toLower(), value);
    converted.body = request.body();
    return converted;
}

bool BackendHttpServer::handleRequest(const QHttpServerRequest &request, QTcpSocket *socket)
{
    const BackendResponse answer = m_service.handle(toBackendRequest(request));
    // The answer leaves in several writes; without this, Nagle's algorithm and the client's
    // delayed acknowledgement hold each answer back by some 40 ms.
    socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    QHttpServerResponder responder = makeResponder(request, socket);
    responder.writeStatusLine(static_cast<QHttpServerResponder::StatusCode>(answer.status));
    for (const auto &[name, value] : answer.headers)
        responder.writeHeader(name, value);
    responder.writeHeader("Content-Length", QByteArray::number(answer.body.size()));
    responder.writeBody(answer.body);
    return true;
}

void BackendHttpServer::missingHandler(const QHttpServerRequest &request, QTcpSocket *socket)
{
    makeResponder(request, socket).write(QHttpServerResponder::StatusCode::NotFound);
}
