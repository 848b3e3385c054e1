#include "overlay/XvfbServer.h"

#include <QElapsedTimer>
#include <QStandardPaths>

XvfbServer::XvfbServer(QSize screen)
{
    const QString program = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
    if (program.isEmpty()) {
        m_failure = QStringLiteral("Xvfb is not installed");
        return;
    }
    // -displayfd makes the server choose a free display and write its number to our pipe;
    // -noreset keeps it from resetting when its last client leaves, which would refuse a test's
    // next connection while it does.
    m_process.start(program, {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-noreset"), QStringLiteral("-nolisten"), QStringLiteral("tcp"),
                              QStringLiteral("-screen"), QStringLiteral("0"),
                              QStringLiteral("%1x%2x24").arg(screen.width()).arg(screen.height())});
    if (!m_process.waitForStarted(5000)) {
        m_failure = QStringLiteral("Xvfb did not start: ") + m_process.errorString();
        return;
    }
    QElapsedTimer elapsed;
    elapsed.start();
    QByteArray output;
    while (!output.contains('\n') && elapsed.elapsed() < 10000 && m_process.state() == QProcess::Running) {
        m_process.waitForReadyRead(200);
        output += m_process.readAllStandardOutput();
    }
    const QByteArray number = output.trimmed();
    if (number.isEmpty()) {
        m_failure = QStringLiteral("Xvfb named no display: ") + QString::fromLocal8Bit(m_process.readAllStandardError());
        return;
    }
    m_display = QStringLiteral(":") + QString::fromLatin1(number);
}

XvfbServer::~XvfbServer()
{
    if (m_process.state() == QProcess::NotRunning)
        return;
    m_process.terminate();
    if (!m_process.waitForFinished(5000))
        m_process.kill();
    m_process.waitForFinished(2000);
}
