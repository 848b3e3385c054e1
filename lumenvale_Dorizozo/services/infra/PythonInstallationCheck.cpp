/*
 * Tries the given commands one at a time as child processes and returns the first whose exit and
 * output mark it as Python, or nullopt when none does. Starting and finishing are awaited, so the
 * event loop keeps running meanwhile, and each attempt leaves a log line before the next begins.
 */
#include "services/infra/PythonInstallationCheck.h"

#include "platform/DelayScale.h"
#include "platform/SystemLog.h"

#include <QCoro/QCoroProcess>
#include <QProcess>

namespace {

// Text is built outside the coroutine body: GCC cannot compile QStringLiteral inside one.
const Logger &checkLogger()
{
    static const Logger logger(QStringLiteral("com.lumenvale.dorizozo"), QStringLiteral("PythonInstallationCheck"));
    return logger;
}

QStringList versionArguments()
{
    return {QStringLiteral("--version")};
}

// Output alone is not enough: "Python 3.11.2" with exit code 0 passes, the same text with exit
// code 1 or after a crash does not.
bool isVersionAnswer(const QProcess &process, const QString &answer)
{
    return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0 && answer.startsWith(QStringLiteral("Python "));
}

void logOutcome(const QString &program, const QString &what)
{
    checkLogger().info(QStringLiteral("%1: %2").arg(program, what));
}

} // namespace

QCoro::Task<std::optional<PythonInstallationCheck::Found>> PythonInstallationCheck::run(QStringList programs)
{
    for (const QString &program : programs) {
        QProcess process;
        // Merged channels let readAll() find the answer whether it was written to stdout or
        // stderr.
        process.setProcessChannelMode(QProcess::MergedChannels);
        auto probe = qCoro(process);
        const bool started = co_await probe.start(program, versionArguments());
        if (!started) {
            logOutcome(program, process.errorString());
            continue;
        }
        const bool finished = co_await probe.waitForFinished(DelayScale::scaled(std::chrono::seconds(10)));
        if (!finished) {
            process.kill();
            // Waits up to one second for the killed child to end before the QProcess goes out of
            // scope.
            process.waitForFinished(1000);
            logOutcome(program, process.errorString());
            continue;
        }
        const QString answer = QString::fromUtf8(process.readAll()).trimmed();
        logOutcome(program, answer);
        if (isVersionAnswer(process, answer))
            co_return Found{program, answer};
    }
    co_return std::nullopt;
}
