/*
 * Decides whether this process is the first one by probing a named local socket, and passes links
 * between processes over it. becomePrimary() either finds a listener and returns false, or starts
 * listening itself. handOver() then sends the links as UTF-8 lines and closes the connection, and
 * that close tells the receiver the message is complete. The receiver collects the bytes per
 * connection and turns them into signals only at the disconnect.
 */
#include "app/SingleInstance.h"

#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QUrl>

#include <memory>

namespace {

// A hand-over carries a few links; anything larger is not from our own client.
constexpr qint64 maxHandOverBytes = 64 * 1024;

bool isAcceptableUrl(const QString &text)
{
    const QUrl url(text, QUrl::StrictMode);
    return url.isValid() && !url.scheme().isEmpty();
}

} // namespace

QString SingleInstance::defaultServerName()
{
    QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (folder.isEmpty())
        folder = QDir::tempPath();
    return QDir(folder).filePath(QStringLiteral("dorizozo-%1.socket").arg(qEnvironmentVariable("USER", QStringLiteral("user"))));
}

SingleInstance::SingleInstance(QString serverName, QObject *parent)
    : QObject(parent)
    , m_serverName(std::move(serverName))
{
}

SingleInstance::~SingleInstance()
{
    if (m_server)
        m_server->close();
}

bool SingleInstance::becomePrimary()
{
    if (m_server)
        return true;
    QLocalSocket probe;
    probe.connectToServer(m_serverName);
    if (probe.waitForConnected(500)) {
        probe.disconnectFromServer();
        return false;
    }
    // Nobody answers: a socket file left by a crashed instance must not block the new one.
    QLocalServer::removeServer(m_serverName);
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!m_server->listen(m_serverName)) {
        delete m_server;
        m_server = nullptr;
        // Without the socket we still run; later starts simply open a second window.
        return true;
    }
    connect(m_server, &QLocalServer::newConnection, this, &SingleInstance::acceptConnections);
    return true;
}

bool SingleInstance::handOver(const QStringList &urls, int timeoutMs) const
{
    QLocalSocket socket;
    socket.connectToServer(m_serverName);
    if (!socket.waitForConnected(timeoutMs))
        return false;
    socket.write(urls.join(QLatin1Char('\n')).toUtf8() + '\n');
    if (!socket.waitForBytesWritten(timeoutMs))
        return false;
    socket.disconnectFromServer();
    // The close may already be complete here; otherwise this waits so that the socket is not
    // destroyed while still closing.
    if (socket.state() != QLocalSocket::UnconnectedState)
        socket.waitForDisconnected(timeoutMs);
    return true;
}

void SingleInstance::acceptConnections()
{
    while (QLocalSocket *socket = m_server->nextPendingConnection()) {
        auto received = std::make_shared<QByteArray>();
        // Appends what has arrived unless the limit is already passed, and tells whether the total
        // is still within it. 65536 bytes are kept; one more makes it false, which aborts the
        // connection and keeps the disconnect handler from reading the message.
        const auto keep = [socket, received] {
            if (received->size() <= maxHandOverBytes)
                received->append(socket->readAll());
            return received->size() <= maxHandOverBytes;
        };
        connect(socket, &QLocalSocket::readyRead, socket, [socket, keep] {
            if (!keep())
                socket->abort();
        });
        // The last keep() picks up bytes that no readyRead has delivered yet.
        connect(socket, &QLocalSocket::disconnected, this, [this, socket, keep, received] {
            if (keep())
                readHandOver(*received);
            socket->deleteLater();
        });
    }
}

void SingleInstance::readHandOver(const QByteArray &received)
{
    const QStringList lines = QString::fromUtf8(received).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // Emitted even when no line holds a usable link, so a plain second start still asks for the
    // window.
    Q_EMIT activationRequested();
    for (const QString &line : lines) {
        const QString url = line.trimmed();
        if (isAcceptableUrl(url))
            Q_EMIT urlReceived(url);
    }
}
