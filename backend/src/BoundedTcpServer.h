// The listening socket of the backend: refuses a request whose declared body exceeds the
// largest body any endpoint accepts before that body is read into memory (413, then closed).
#pragma once

#include <QTcpServer>

class QTcpSocket;

class BoundedTcpServer : public QTcpServer
{
public:
    BoundedTcpServer(qint64 maxBodyBytes, QObject *parent = nullptr);

protected:
    void incomingConnection(qintptr descriptor) override;

private:
    void inspect(QTcpSocket *socket);

    qint64 m_maxBodyBytes;
};
