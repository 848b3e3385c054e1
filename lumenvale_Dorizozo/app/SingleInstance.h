// Keeps one running application per user: the first start listens on a local socket in the
// user's runtime folder, and a later start hands its URL arguments over that socket and exits.
#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

class QLocalServer;
class QLocalSocket;

class SingleInstance : public QObject
{
    Q_OBJECT
public:
    // A socket path private to the current user (the runtime folder is readable by them alone).
    static QString defaultServerName();

    explicit SingleInstance(QString serverName = defaultServerName(), QObject *parent = nullptr);
    ~SingleInstance() override;

    // True when no other instance answers: this process then listens for later starts.
    bool becomePrimary();

    // Sends the URLs to the running instance; false when none answered.
    bool handOver(const QStringList &urls, int timeoutMs = 2000) const;

Q_SIGNALS:
    // Another start asked for the window (before any URLs it hands over).
    void activationRequested();
    // One signal per URL another start handed over, in the order it sent them.
    void urlReceived(const QString &url);

private:
    void acceptConnections();
    void readHandOver(const QByteArray &received);

    QString m_serverName;
    QLocalServer *m_server = nullptr;
};
