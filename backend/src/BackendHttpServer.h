// The HTTP front of the backend: reads each request from QtHttpServer into a BackendRequest,
// lets the BackendService answer it, and writes the answer with its status and headers.
#pragma once

#include <QAbstractHttpServer>

class BackendService;
struct BackendRequest;

class BackendHttpServer : public QAbstractHttpServer
{
public:
    explicit BackendHttpServer(BackendService &service, QObject *parent = nullptr);

    static BackendRequest toBackendRequest(const QHttpServerRequest &request);

protected:
    bool handleRequest(const QHttpServerRequest &request, QTcpSocket *socket) override;
    void missingHandler(const QHttpServerRequest &request, QTcpSocket *socket) override;

private:
    BackendService &m_service;
};
