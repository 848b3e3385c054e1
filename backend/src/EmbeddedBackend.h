// The embedded backend: an HTTP server on 127.0.0.1 speaking the hosted backend's REST, auth,
// storage and remote-procedure protocols over one SQLite file in a data folder.
//
// Threads: the server and its sockets live on a QThread of their own, created by start() and
// ended by stop(); requests are answered by a few worker threads, each with its own SQLite
// connection. The owning thread only starts, stops and reads the address and key; it never
// touches the database, so a client on the app's thread (even one waiting in a nested event
// loop) never waits on itself. start() and stop() block until the backend thread has done the work.
#pragma once

#include "HttpLimits.h"

#include <QObject>
#include <QString>
#include <QUrl>

#include <memory>

class QThread;
class BackendWorkers;
class BackendHttpServer;

class EmbeddedBackend : public QObject
{
public:
    explicit EmbeddedBackend(QObject *parent = nullptr);
    ~EmbeddedBackend() override;

    // Opens (or creates and migrates) the database in dataDir and listens on 127.0.0.1:port
    // (0: any free port). A fresh directory is filled with demo investors first. Refuses to
    // start on a disk with almost no room left, saying so in `error`.
    bool start(const QString &dataDir, quint16 port = 0, QString *error = nullptr);
    // Takes no new connection, drops requests not read whole (unserved, so a client may send
    // them again), serves and answers those read, then closes the file. At the limits' stop
    // wait, a request still being served is rolled back and left unanswered unless it has
    // committed, and then it is answered; answers still not taken by their clients are dropped.
    void stop();
    bool isRunning() const { return m_port != 0; }

    QUrl url() const;
    quint16 port() const { return m_port; }
    QString anonKey() const { return m_anonKey; }
    // Where a backend on dataDir writes its password-recovery e-mails, one file each.
    static QString outboxFolder(const QString &dataDir);

    // Shorter access tokens for tests of expiry; takes effect for tokens issued afterwards.
    void setAccessTokenLifetime(int seconds);
    // How many demo investors a fresh database gets (default 2000; 0 for none).
    void setDemoInvestorCount(int count) { m_demoCount = count; }
    // The HTTP server's limits (time-outs, sizes, connections); takes effect at the next start().
    void setHttpLimits(const HttpLimits &limits) { m_limits = limits; }

private:
    template<typename Work>
    void runOnBackendThread(Work work);

    QThread *m_thread = nullptr;
    QObject *m_threadContext = nullptr;
    BackendWorkers *m_workers = nullptr;
    BackendHttpServer *m_server = nullptr;
    quint16 m_port = 0;
    QString m_anonKey;
    int m_accessTokenLifetime = 3600;
    int m_demoCount = -1;
    HttpLimits m_limits;
};
