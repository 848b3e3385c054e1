// The two sockets of one connection through a test proxy: the client's, and the proxy's own to
// the backend behind it, which sends what the client sent before it had connected once it has.
#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QPointer>
#include <QTcpSocket>

#include <utility>

struct ProxiedSockets
{
    QPointer<QTcpSocket> client;
    QPointer<QTcpSocket> upstream;
    QByteArray toUpstream; // sent once the backend's socket is connected

    // Takes the client's socket and connects to the backend on 127.0.0.1:port, both owned by owner.
    void open(QObject *owner, QTcpSocket *clientSocket, quint16 port)
    {
        client = clientSocket;
        client->setParent(owner);
        upstream = new QTcpSocket(owner);
        QObject::connect(upstream, &QTcpSocket::connected, owner, [this] { upstream->write(std::exchange(toUpstream, {})); });
        upstream->connectToHost(QHostAddress::LocalHost, port);
    }

    void sendUpstream(const QByteArray &data)
    {
        if (upstream->state() == QAbstractSocket::ConnectedState)
            upstream->write(data);
        else
            toUpstream += data;
    }

    void abort()
    {
        if (client)
            client->abort();
        if (upstream)
            upstream->abort();
    }
};
