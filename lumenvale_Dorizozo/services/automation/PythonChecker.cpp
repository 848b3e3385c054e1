/*
 * Finds a Python 3.11 interpreter by running candidate paths with --version and accepting the
 * first that reports 3.11. Candidates come from the caller or from PATH plus a few fixed places,
 * and their order is the order of preference. The blocking and the coroutine search share the same
 * file test, process set-up and version check, so a change to those helpers affects both. Results
 * are not cached: each search runs the candidates again.
 */
#include "services/automation/PythonChecker.h"

#include "services/automation/AutomationLogSubsystem.h"
#include "services/automation/ScriptEnvironment.h"

#include <QCoro/QCoroProcess>
#include <QDir>
#include <QFileInfo>
#include <QProcess>

#include <memory>

namespace {

// Limits the wait for the version and, separately, the wait after a kill.
constexpr int versionCheckTimeoutMs = 5000;

// The isFile test matters because folders usually carry the execute permission too.
bool isExecutableFile(const QString &path)
{
    const QFileInfo info(path);
    return info.exists() && info.isFile() && info.isExecutable();
}

// The process is configured but not started, which lets each search start it in its own way.
// Channels are merged so the version is found whichever stream it is printed to.
std::unique_ptr<QProcess> versionProcess(const QString &path)
{
    auto process = std::make_unique<QProcess>();
    process->setProcessEnvironment(ScriptEnvironment::base());
    process->setProcessChannelMode(QProcess::MergedChannels);
    process->setProgram(path);
    process->setArguments({QStringLiteral("--version")});
    return process;
}

// Call once, after the process has finished, since readAll consumes the output.
bool reportsPython311(QProcess &process)
{
    return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0
           && PythonChecker::isPython311VersionText(QString::fromUtf8(process.readAll()));
}

} // namespace

// Created on first use and never deleted, so it stays usable during program shutdown.
PythonChecker &PythonChecker::shared()
{
    static PythonChecker *instance = new PythonChecker;
    return *instance;
}

PythonChecker::PythonChecker(QStringList candidates)
    : m_logger(automationSubsystem(), QStringLiteral("PythonChecker"))
    , m_candidates(std::move(candidates))
{
    m_logger.info(QStringLiteral("Initializing simple PythonChecker utility"));
}

// For each PATH folder python3.11 comes before python3, so "/a:/b" gives /a/python3.11,
// /a/python3, /b/python3.11, /b/python3 and then the fixed places. Removing duplicates keeps the
// first occurrence and so the PATH order.
QStringList PythonChecker::defaultCandidates()
{
    QStringList candidates;
    const QStringList pathFolders = qEnvironmentVariable("PATH").split(QLatin1Char(':'), Qt::SkipEmptyParts);
    for (const QString &folder : pathFolders)
        candidates << folder + QStringLiteral("/python3.11") << folder + QStringLiteral("/python3");
    candidates << QStringLiteral("/usr/bin/python3.11") << QStringLiteral("/usr/local/bin/python3.11")
               << QDir::homePath() + QStringLiteral("/.pyenv/shims/python3.11");
    candidates.removeDuplicates();
    return candidates;
}

// The dot after 3.11 is part of the test: "Python 3.11.4" passes, while "Python 3.1" and "Python
// 3.110" do not.
bool PythonChecker::isPython311VersionText(const QString &versionOutput)
{
    const QString text = versionOutput.trimmed();
    return text == u"Python 3.11" || text.startsWith(QStringLiteral("Python 3.11."));
}

// Blocks the calling thread while each candidate runs; findPythonPathAsync is the variant that
// waits without blocking.
std::optional<QString> PythonChecker::findPythonPath() const
{
    for (const QString &candidate : m_candidates) {
        if (!isExecutableFile(candidate))
            continue;
        auto process = versionProcess(candidate);
        process->start();
        if (process->waitForFinished(versionCheckTimeoutMs) && reportsPython311(*process)) {
            m_logger.info(QStringLiteral("Found system Python at: %1").arg(candidate));
            return candidate;
        }
        // Also reached by candidates that ended with the wrong version; for those the kill has no
        // effect.
        process->kill();
        process->waitForFinished(versionCheckTimeoutMs);
    }
    return std::nullopt;
}

// Runs the full blocking search, so it costs as much as findPythonPath.
bool PythonChecker::isPythonInstalled() const
{
    if (findPythonPath()) {
        m_logger.info(QStringLiteral("✅ Python installation check: Python 3.11 is installed and available"));
        return true;
    }
    m_logger.error(QStringLiteral("⚠️ Python installation check: Python 3.11 is not installed"));
    return false;
}

QCoro::Task<std::optional<QString>> PythonChecker::findPythonPathAsync() const
{
    // Copies, so that the search does not depend on this object while it waits.
    const QStringList candidates = m_candidates;
    const Logger logger = m_logger;
    for (const QString &candidate : candidates) {
        if (!isExecutableFile(candidate))
            continue;
        auto process = versionProcess(candidate);
        const bool started = co_await qCoro(*process).start();
        // A candidate that failed to start is not waited for.
        const bool finished = started && co_await qCoro(*process).waitForFinished(versionCheckTimeoutMs);
        if (finished && reportsPython311(*process)) {
            logger.info(QStringLiteral("✅ Found system Python at: %1").arg(candidate));
            co_return candidate;
        }
        // Still running means the time limit passed; it is stopped before the QProcess is
        // destroyed at the end of this round.
        if (process->state() != QProcess::NotRunning) {
            process->kill();
            process->waitForFinished(versionCheckTimeoutMs);
        }
    }
    co_return std::nullopt;
}
