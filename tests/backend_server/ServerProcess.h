// The dorizozo-backend tool serving a data folder on a free port (or a given one), as a client meets the real
// server: started with extra environment if asked, its address and key read from what it
// prints, killed when it goes. The builds to run it from: this build's tool, and a release
// build's when DORIZOZO_RELEASE_BACKEND names one (a sanitized server is slower and hides
// timing faults).
#pragma once

#include <QByteArray>
#include <QList>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>

class ServerProcess
{
public:
    ServerProcess(const QString &program, const QString &dataDir, const QProcessEnvironment &environment = {}, quint16 onPort = 0);
    ~ServerProcess();
    ServerProcess(const ServerProcess &) = delete;
    ServerProcess &operator=(const ServerProcess &) = delete;

    // Waits for the address and key the server prints once it listens.
    bool waitUntilListening();
    // Waits for the server to end; true when it was killed rather than exited.
    bool waitUntilKilled();
    // Asks the server to stop, as a service manager does (SIGTERM).
    void terminate();
    // Waits for the server to end; true when it exited by itself with status 0.
    bool waitUntilExitedCleanly();
    // What the server wrote to its error output so far.
    QByteArray errorOutput();
    qint64 pid() const { return m_process.processId(); }
    // The server's resident memory, from /proc (0 when it cannot be read).
    qint64 residentBytes() const;

    quint16 port = 0;
    QByteArray anonKey;

private:
    QProcess m_process;
    QByteArray m_output;
    QByteArray m_errors;
};

struct ServerBuild
{
    const char *label;
    QString program;
};

// This build's server, and a release build's when DORIZOZO_RELEASE_BACKEND names its tool.
QList<ServerBuild> serverBuilds();

// A sanitized server keeps freed memory aside to catch uses after free. The password hasher's
// 64 MB blocks, freed at every sign-in, make it recycle that memory under a lock every thread
// waits for, stalling the whole server for seconds, which a release build never does; and what
// it keeps aside would count as held. So the server keeps none: it still catches every other fault.
QProcessEnvironment withoutQuarantine();
