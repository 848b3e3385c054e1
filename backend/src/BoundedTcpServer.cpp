#include "BoundedTcpServer.h"

#include <QRegularExpression>
#include <QTcpSocket>

BoundedTcpServer::BoundedTcpServer(qint64 maxBodyBytes, QObject *parent)
    : QTcpServer(parent), m_maxBodyBytes(maxBodyBytes)
{
}

void BoundedTcpServer::incomingConnection(qintptr descriptor)
{
    auto *socket = new QTcpSocket(this);
    if (!socket->setSocketDescriptor(descriptor)) {
        delete socket;
        return;
    }
    // Connected before the HTTP server's own handler, so this look comes first.
    connect(socket, &QTcpSocket::readyRead, socket, [this, socket] { inspect(socket); });
    addPendingConnection(socket);
}

void BoundedTcpServer::inspect(QTcpSocket *socket)
{
    static const QRegularExpression requestLine(QStringLiteral("^[A-Z]+ \\S+ HTTP/1\\.[01]\\r\\n"));
    static const QRegularExpression contentLength(QStringLiteral("\\r\\ncontent-length:\\s*(\\d+)"),
                                                  QRegularExpression::CaseInsensitiveOption);
    const QByteArray head = socket->peek(16 * 1024);
    const qsizetype headersEnd = head.indexOf("\r\n\r\n");
    if (headersEnd < 0)
        return;
    const QString headers = QString::fromLatin1(head.left(headersEnd + 2));
    if (!requestLine.match(headers).hasMatch())
        return;
    const auto declared = contentLength.match(headers);
    if (!declared.hasMatch())
        return;
    bool ok = false;
    const qint64 length = declared.captured(1).toLongLong(&ok);
    if (ok && length <= m_maxBodyBytes)
        return;
    const QByteArray body = R"({"statusCode":"413","error":"Payload too large","message":"The request body is too large"})";
    socket->write("HTTP/1.1 413 Payload Too Large\r\nContent-Type: application/json\r\nConnection: close\r\nContent-Length: "
                  + QByteArray::number(body.size()) + "\r\n\r\n" + body);
    // Nothing more is read: neither this look nor the HTTP server sees the rest of the body.
    disconnect(socket, &QTcpSocket::readyRead, nullptr, nullptr);
    socket->readAll();
    socket->disconnectFromHost();
}
