// A proxy on 127.0.0.1 in front of the embedded backend, for tests that need the backend's answer
// to one request held back until the test lets it through (a load that lands after the founder
// typed), or requests of one kind refused as if the backend failed them; it counts the requests it
// passes. Everything else passes as it came. signedInClient() is a backend client through the proxy, signed in as the account
// session is.
#pragma once

#include "LocalProxy.h"
#include "ProxiedSockets.h"

#include <QByteArray>
#include <QList>
#include <QTemporaryDir>

#include <memory>

class BackendClient;

struct HoldingProxyLink : ProxiedSockets
{
    QByteArray heldAnswer;
    bool held = false;
};

class HoldingProxy : public LocalProxy<HoldingProxyLink>
{
public:
    explicit HoldingProxy(quint16 targetPort, QObject *parent = nullptr);
    ~HoldingProxy() override;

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
    using Link = HoldingProxyLink;

    void opened(Link *link) override;
    void fromClient(Link *link);
    void fromUpstream(Link *link);
    static bool carries(const QByteArray &data, const QByteArray &requestLine);

    QByteArray m_holdNext;
    QByteArray m_refused;
    QList<QByteArray> m_requestLines;
    QTemporaryDir m_sessionFolder;
    std::unique_ptr<BackendClient> m_client;
};
