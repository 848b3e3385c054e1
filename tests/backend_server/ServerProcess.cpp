/*
 * Runs the backend tool as a child process and learns about it from its output, its exit and
 * /proc. The constructor returns without waiting for the start, so port and anonKey stay 0 and
 * empty until waitUntilListening has returned true, and a test calls that before it connects.
 * Output is gathered in m_output and m_errors because each read empties the process's own buffer.
 */
#include "ServerProcess.h"

#include "support/TestPaths.h"

#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>

#include <csignal>

ServerProcess::ServerProcess(const QString &program, const QString &dataDir, const QProcessEnvironment &environment, quint16 onPort)
{
    QProcessEnvironment all = QProcessEnvironment::systemEnvironment();
    // The given variables go in last, so they win over inherited ones of the same name while the
    // rest, such as PATH, stay.
    all.insert(environment);
    m_process.setProcessEnvironment(all);
    m_process.setProcessChannelMode(QProcess::SeparateChannels);
    QStringList arguments = {QStringLiteral("serve"), QStringLiteral("--data"), dataDir};
    if (onPort != 0)
        arguments << QStringLiteral("--port") << QString::number(onPort);
    m_process.start(program, arguments);
}

ServerProcess::~ServerProcess()
{
    m_process.kill();
    m_process.waitForFinished(10000);
}

bool ServerProcess::waitUntilListening()
{
    // The newline after the key is part of the pattern, so a key that has only half arrived does
    // not match yet.
    static const QRegularExpression listening(QStringLiteral("listening on http://127\\.0\\.0\\.1:(\\d+)\\n"
                                                             "Anonymous key: (\\S+)\\n"));
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < 120000 && m_process.state() != QProcess::NotRunning) {
        m_process.waitForReadyRead(1000);
        m_output += m_process.readAllStandardOutput();
        const QRegularExpressionMatch match = listening.match(QString::fromUtf8(m_output));
        if (match.hasMatch()) {
            port = quint16(match.captured(1).toUInt());
            anonKey = match.captured(2).toLatin1();
            return true;
        }
    }
    return false;
}

bool ServerProcess::waitUntilKilled()
{
    // The state is looked at first because waitForFinished returns false for a process that has
    // already ended.
    const bool ended = m_process.state() == QProcess::NotRunning || m_process.waitForFinished(60000);
    return ended && m_process.exitStatus() == QProcess::CrashExit;
}

void ServerProcess::terminate() { ::kill(pid_t(m_process.processId()), SIGTERM); }

bool ServerProcess::waitUntilExitedCleanly()
{
    const bool ended = m_process.state() == QProcess::NotRunning || m_process.waitForFinished(60000);
    return ended && m_process.exitStatus() == QProcess::NormalExit && m_process.exitCode() == 0;
}

QByteArray ServerProcess::errorOutput()
{
    m_errors += m_process.readAllStandardError();
    return m_errors;
}

qint64 ServerProcess::residentBytes() const
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid()));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n')) {
        // A line "VmRSS: 51200 kB" gives 51200, times 1024 is 52428800 bytes.
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toLongLong() * 1024;
    }
    return 0;
}

QProcessEnvironment withoutQuarantine()
{
    const QString options = qEnvironmentVariable("ASAN_OPTIONS");
    QProcessEnvironment environment;
    // Options are joined by colons: "detect_leaks=0" becomes
    // "detect_leaks=0:quarantine_size_mb=0", so what the caller's environment set is kept.
    environment.insert(QStringLiteral("ASAN_OPTIONS"), options + (options.isEmpty() ? "" : ":") + QStringLiteral("quarantine_size_mb=0"));
    return environment;
}

QList<ServerBuild> serverBuilds()
{
    QList<ServerBuild> builds = {{"this build", testing_support::backendToolPath()}};
    const QString release = qEnvironmentVariable("DORIZOZO_RELEASE_BACKEND");
    if (!release.isEmpty())
        builds.append({"release build", release});
    return builds;
}
