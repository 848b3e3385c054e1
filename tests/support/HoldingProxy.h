// A proxy on 127.0.0.1 in front of the embedded backend, for tests that need the backend's answer
// to one request held back until the test lets it through (a load that lands after the founder
// typed), or requests of one kind refused as if the backend failed them; it counts the requests it
// passes. Everything else passes as it came. signedInClient() is a backend client through the proxy, signed in as the account
// session is.
#pragma once

#include "ProxiedSockets.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QUrl>

#include <memory>

class BackendClient;
class QTcpSocket;

class HoldingProxy : public QObject
{
public:
    explicit HoldingProxy(quint16 targetPort, QObject *parent = nullptr);
    ~HoldingProxy() override;

    QUrl url() const;
    // The account session's client, through the proxy; made on first use.
    BackendClient *signedInClient();

    // The answer to the next request whose request line starts with this ("GET /rest/v1/...") is
    // held until release().
    void holdNextAnswerTo(const QByteArray &requestLine);
    // A request was held and its answer waits.
    bool isHolding() const;
    void release();
    // While set, requests whose request line starts with this are answered 503; empty lets them pass.
    void refuse(const QByteArray &requestLine);
    // How many requests came whose request line starts with this.
    qsizetype requestsSeen(const QByteArray &requestLine) const;

private:
    struct Link : ProxiedSockets
    {
        QByteArray heldAnswer;
        bool held = false;
    };

    void open(QTcpSocket *client);
    void fromClient(Link *link);
    void fromUpstream(Link *link);
    static bool carries(const QByteArray &data, const QByteArray &requestLine);

    QTcpServer m_server;
    quint16 m_targetPort;
    QList<std::shared_ptr<Link>> m_links;
    QByteArray m_holdNext;
    QByteArray m_refused;
    QList<QByteArray> m_requestLines;
    QTemporaryDir m_sessionFolder;
    std::unique_ptr<BackendClient> m_client;
};
