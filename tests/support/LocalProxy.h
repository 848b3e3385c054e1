// The listening side of a test proxy on 127.0.0.1 in front of the embedded backend: it joins each
// client's connection to one of its own to the backend (a Link, holding ProxiedSockets), hands the
// pair to the proxy to pass what goes between them, and cuts every link when it goes.
#pragma once

#include <QList>
#include <QObject>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrl>

#include <memory>

template<typename Link>
class LocalProxy : public QObject
{
public:
    QUrl url() const { return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(m_server.serverPort())); }

protected:
    LocalProxy(quint16 targetPort, QObject *parent)
        : QObject(parent)
        , m_targetPort(targetPort)
    {
        m_server.listen(QHostAddress::LocalHost, 0);
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *client = m_server.nextPendingConnection())
                join(client);
        });
    }

    ~LocalProxy() override
    {
        for (const std::shared_ptr<Link> &link : std::as_const(m_links))
            link->abort();
    }

    // A new link, both its sockets made, the backend's closing once the client's has: the proxy
    // connects what it passes between them.
    virtual void opened(Link *link) = 0;

    // Every link so far, the newest last.
    const QList<std::shared_ptr<Link>> &links() const { return m_links; }

private:
    void join(QTcpSocket *client)
    {
        auto link = std::make_shared<Link>();
        m_links.append(link);
        link->open(this, client, m_targetPort);
        Link *raw = link.get();
        connect(client, &QTcpSocket::disconnected, this, [raw] {
            if (raw->upstream)
                raw->upstream->disconnectFromHost();
        });
        opened(raw);
    }

    QTcpServer m_server;
    quint16 m_targetPort;
    QList<std::shared_ptr<Link>> m_links;
};
