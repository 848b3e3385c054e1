// The embedded backend: an HTTP server on 127.0.0.1 speaking the hosted backend's REST, auth,
// storage and remote-procedure protocols over one SQLite file in a data folder.
//
// Threads: the server, its sockets and the SQLite connection live on a QThread of their own,
// created by start() and ended by stop(). The owning thread only starts, stops and reads the
// address and key; it never touches the database. Requests are served on the backend thread's
// event loop, so a client on the app's thread (even one waiting in a nested event loop) never
// waits on itself. start() and stop() block until the backend thread has done the work.
#pragma once

#include <QObject>
#include <QString>
#include <QUrl>

#include <memory>

class QThread;
class BackendService;
class BackendHttpServer;

class EmbeddedBackend : public QObject
{
public:
    explicit EmbeddedBackend(QObject *parent = nullptr);
    ~EmbeddedBackend() override;

    // Opens (or creates and migrates) the database in dataDir and listens on 127.0.0.1:port
    // (0: any free port). A fresh directory is filled with demo investors first.
    bool start(const QString &dataDir, quint16 port = 0, QString *error = nullptr);
    void stop();
    bool isRunning() const { return m_port != 0; }

    QUrl url() const;
    quint16 port() const { return m_port; }
    QString anonKey() const { return m_anonKey; }

    // Shorter access tokens for tests of expiry; takes effect for tokens issued afterwards.
    void setAccessTokenLifetime(int seconds);
    // How many demo investors a fresh database gets (default 2000; 0 for none).
    void setDemoInvestorCount(int count) { m_demoCount = count; }

private:
    template<typename Work>
    void runOnBackendThread(Work work);

    QThread *m_thread = nullptr;
    QObject *m_threadContext = nullptr;
    BackendService *m_service = nullptr;
    BackendHttpServer *m_server = nullptr;
    quint16 m_port = 0;
    QString m_anonKey;
    int m_accessTokenLifetime = 3600;
    int m_demoCount = -1;
};
