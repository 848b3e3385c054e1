/*
 * Holds the shared state of the Python automation bridge: the paths, the set-up flags, and two
 * slots for the child processes that can be stopped on request. State changes go through private
 * setters that store the value and then emit the matching signal, so listeners read the new value.
 * Log lines, progress and browser output leave through NotificationCenter, and a posted log
 * request is answered with a snapshot of the state. Stopping a tracked process hands it to
 * ProcessRegistry and empties its slot at once, so an empty slot does not prove that the process
 * has exited.
 */
#include "services/automation/PythonBridgeService.h"

#include "platform/BuildPaths.h"
#include "platform/Defaults.h"
#include "platform/NotificationCenter.h"
#include "platform/ProcessRegistry.h"
#include "services/automation/AutomationChild.h"
#include "services/automation/AutomationLogSubsystem.h"
#include "services/automation/AutomationPrompts.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace {

const QString defaultInstallerUrl = QStringLiteral("https://www.python.org/downloads/release/python-3110/");

QString yesNo(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

} // namespace

// Fills in just the two folders that depend on the machine. The other fields keep the defaults
// from Config, and venvFolder stays empty so that venvFolder() derives it from the agent folder.
PythonBridgeService::Config PythonBridgeService::defaultConfig()
{
    Config config;
    config.scriptsSource = defaultScriptsSource();
    config.agentFolder = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) + QStringLiteral("/lumenvale_Agent");
    return config;
}

// The first existing folder wins. With the executable in /opt/app/bin, it tries
// /opt/app/bin/Scripts, then /opt/app/share/dorizozo/Scripts. The source tree is the last resort
// and is returned without checking that it exists.
QString PythonBridgeService::defaultScriptsSource()
{
    const QString installed = QCoreApplication::applicationDirPath() + QStringLiteral("/Scripts");
    if (QFileInfo(installed).isDir())
        return installed;
    const QString shared = QCoreApplication::applicationDirPath() + QStringLiteral("/../share/dorizozo/Scripts");
    if (QFileInfo(shared).isDir())
        return QDir::cleanPath(shared);
    return BuildPaths::sourceDirectory() + QStringLiteral("/Scripts");
}

PythonBridgeService &PythonBridgeService::shared()
{
    // Built on the first call with defaultConfig(). Static teardown destroys only the pointer, so
    // the destructor does not run then, when the Qt application object may already be gone.
    static PythonBridgeService *instance = new PythonBridgeService;
    return *instance;
}

PythonBridgeService::PythonBridgeService(Config config, QObject *parent)
    : QObject(parent)
    , m_config(std::move(config))
    , m_logger(automationSubsystem(), QStringLiteral("Automation"))
    , m_prompts(std::make_shared<MessageBoxPrompts>())
{
    m_logger.info(QStringLiteral("Initializing PythonBridgeService"));
    NotificationCenter::shared().observe(RequestPythonBridgeLogs, this, [this](const QVariantMap &) { handleLogRequest(); });
}

PythonBridgeService::~PythonBridgeService()
{
    // Children still running end with the bridge, without calling back into it.
    const QList<AutomationChild *> children = findChildren<AutomationChild *>(Qt::FindDirectChildrenOnly);
    // Detaching comes before the kill, so that the exit it causes no longer reaches this
    // half-destroyed object. Each wait blocks for at most 5 seconds, per child and not in total.
    for (AutomationChild *child : children) {
        child->detach();
        QProcess *process = child->process();
        if (process->state() != QProcess::NotRunning) {
            process->kill();
            process->waitForFinished(5000);
        }
    }
}

void PythonBridgeService::setCredentialsProvider(AutomationCredentialsProvider provider)
{
    m_credentialsProvider = std::move(provider);
}

AutomationCredentialsProvider PythonBridgeService::credentialsProvider() const
{
    if (m_credentialsProvider)
        return m_credentialsProvider;
    // Only the function's address is returned here; nothing is fetched until a caller invokes the
    // provider.
    return &AutomationCredentials::fromAuthService;
}

void PythonBridgeService::setPrompts(std::shared_ptr<AutomationPrompts> prompts)
{
    m_prompts = std::move(prompts);
}

QString PythonBridgeService::scriptsFolder() const
{
    return m_config.agentFolder + QStringLiteral("/Scripts");
}

// Use this instead of reading config().venvFolder, which may be empty. With an agent folder of
// /c/agent and no override, the result is /c/agent/venv.
QString PythonBridgeService::venvFolder() const
{
    return m_config.venvFolder.isEmpty() ? m_config.agentFolder + QStringLiteral("/venv") : m_config.venvFolder;
}

QString PythonBridgeService::pythonInstallerUrl() const
{
    return Defaults::standard().text(PythonInstallerUrlKey, defaultInstallerUrl);
}

QStringList PythonBridgeService::processedProfileUrls() const
{
    // A QSet has no stable order, so the copy is sorted to give readers the same list for the same
    // set of URLs.
    QStringList urls(m_processedProfileUrls.cbegin(), m_processedProfileUrls.cend());
    urls.sort();
    return urls;
}

void PythonBridgeService::log(const QString &message, const QString &level, const QString &category)
{
    // Any unknown level is logged as info. The notification below is posted for every level and
    // carries the caller's own word, so "warning" goes to the logger as an error but reaches
    // listeners as "warning".
    if (level == u"error" || level == u"warning")
        m_logger.error(message);
    else if (level == u"debug")
        m_logger.debug(message);
    else
        m_logger.info(message);
    NotificationCenter::shared().post(PythonBridgeLogNotification, {{QStringLiteral("level"), level},
                                                                    {QStringLiteral("message"), message},
                                                                    {QStringLiteral("category"), category}});
}

void PythonBridgeService::handleLogRequest()
{
    m_logger.info(QStringLiteral("Received request for Python Bridge logs"));
    const QString notSet = QStringLiteral("Not set");
    const QStringList lines = {
        QStringLiteral("Python Bridge service is active"),
        QStringLiteral("Python path: ") + (m_pythonPath.isEmpty() ? notSet : m_pythonPath),
        QStringLiteral("Virtual environment path: ") + (m_venvPythonPath.isEmpty() ? notSet : m_venvPythonPath),
        QStringLiteral("Environment setup done: ") + yesNo(m_environmentSetupDone),
        QStringLiteral("Browser automation setup: ") + yesNo(m_browserAutomationSetup),
    };
    // Posts directly instead of through log(), so the answer is not written to the system log as
    // well. A request yields six notifications: the five state lines, then a summary with the
    // count 5.
    auto post = [](const QString &message, const QString &category) {
        NotificationCenter::shared().post(PythonBridgeLogNotification, {{QStringLiteral("level"), QStringLiteral("info")},
                                                                        {QStringLiteral("message"), message},
                                                                        {QStringLiteral("category"), category}});
    };
    for (const QString &line : lines)
        post(line, QStringLiteral("PythonBridge"));
    post(QStringLiteral("Sent %1 recent logs to LogsView").arg(lines.size()), QStringLiteral("PythonBridgeService"));
}

void PythonBridgeService::postProgress(QVariantMap info, const QString &script)
{
    // info is a by-value copy, so the caller's map is untouched. A script entry already in it is
    // replaced.
    info.insert(ScriptKey, script);
    NotificationCenter::shared().post(AutomationProgress, info);
}

void PythonBridgeService::postBrowserLog(const QString &text, const QString &script)
{
    NotificationCenter::shared().post(BrowserLogUpdate, {{QStringLiteral("log"), text}, {ScriptKey, script}});
}

void PythonBridgeService::stopTracked(QProcess *process)
{
    // The configured grace period, 5000 ms by default, applies to every stop made through here.
    // The destructor does not use it and kills directly.
    ProcessRegistry::stop(process, m_config.stopGrace);
}

void PythonBridgeService::terminateInboxAgent()
{
    QPointer<QProcess> process = m_currentPythonProcess;
    const qint64 pid = m_currentPythonProcessPID;
    if (process && process->state() != QProcess::NotRunning) {
        m_logger.error(QStringLiteral("‼️ Terminating current Python inbox agent process using PID: %1.").arg(pid));
        // Recorded before the stop, so that the mark is already in place whenever the process's
        // end is handled.
        m_inboxStopsRequested.insert(process);
        stopTracked(process);
        m_logger.info(QStringLiteral("Sent SIGTERM to PID %1; SIGKILL follows if it has not ended in time.").arg(pid));
    } else {
        m_logger.info(QStringLiteral("Request to terminate inbox agent, but no PID was tracked."));
        m_logger.info(QStringLiteral("Request to terminate inbox agent, but no process object is running or tracked."));
    }
    // Runs in both branches, so the change signal is emitted even when nothing was running.
    setCurrentPythonProcess(nullptr);
}

void PythonBridgeService::endInboxAgent(QProcess *process)
{
    // A null or already finished process is ignored, and the tracked slot is left as it is.
    if (!process || process->state() == QProcess::NotRunning)
        return;
    m_logger.info(QStringLiteral("Ending inbox agent process PID %1: its owner went away.").arg(process->processId()));
    m_inboxStopsRequested.insert(process);
    stopTracked(process);
    // The slot may already belong to a newer run. If process A is ended while the slot holds B, B
    // stays tracked.
    if (m_currentPythonProcess == process)
        setCurrentPythonProcess(nullptr);
}

void PythonBridgeService::terminateConnectionRequestProcess()
{
    QPointer<QProcess> process = m_currentConnectionRequestProcess;
    const qint64 pid = m_currentConnectionRequestPID;
    // Unlike the inbox stop, this leaves no mark in m_inboxStopsRequested, which covers inbox
    // agents only.
    if (process && process->state() != QProcess::NotRunning) {
        m_logger.error(QStringLiteral("🛑 Terminating connection request process using PID: %1").arg(pid));
        stopTracked(process);
        m_logger.info(QStringLiteral("✅ Sent SIGTERM to connection request process PID %1").arg(pid));
        setCurrentConnectionRequestProcess(nullptr);
        m_logger.info(QStringLiteral("🛑 Connection request process stopped"));
        return;
    }
    m_logger.info(QStringLiteral("ℹ️ No connection request PID tracked for termination"));
    setCurrentConnectionRequestProcess(nullptr);
}

void PythonBridgeService::setPythonPath(const QString &path)
{
    // An unchanged value returns early, so setting the same path twice emits one signal. The
    // setters down to setFailedPackages follow the same pattern.
    if (m_pythonPath == path)
        return;
    m_pythonPath = path;
    Q_EMIT pythonPathChanged();
}

void PythonBridgeService::setVenvPythonPath(const QString &path)
{
    if (m_venvPythonPath == path)
        return;
    m_venvPythonPath = path;
    Q_EMIT venvPythonPathChanged();
}

void PythonBridgeService::setEnvironmentSetupDone(bool done)
{
    if (m_environmentSetupDone == done)
        return;
    m_environmentSetupDone = done;
    Q_EMIT environmentSetupDoneChanged();
}

void PythonBridgeService::setBrowserAutomationSetup(bool done)
{
    if (m_browserAutomationSetup == done)
        return;
    m_browserAutomationSetup = done;
    Q_EMIT browserAutomationSetupChanged();
}

void PythonBridgeService::setIsVerifyingPackages(bool verifying)
{
    if (m_isVerifyingPackages == verifying)
        return;
    m_isVerifyingPackages = verifying;
    Q_EMIT isVerifyingPackagesChanged();
}

void PythonBridgeService::setSettingUp(bool settingUp)
{
    if (m_settingUp == settingUp)
        return;
    m_settingUp = settingUp;
    Q_EMIT isSettingUpChanged();
}

void PythonBridgeService::setFailedPackages(const QStringList &packages)
{
    // The comparison respects order: the same packages listed in another order count as a change.
    if (m_failedPackages == packages)
        return;
    m_failedPackages = packages;
    Q_EMIT failedPackagesChanged();
}

void PythonBridgeService::setCurrentPythonProcess(QProcess *process)
{
    m_currentPythonProcess = process;
    // processId() is 0 until the process has started, so call this after the start. The number is
    // a copy: if the process object is deleted, the QPointer turns null by itself, but the PID
    // stays until the next call. No equality check is made, so every call emits.
    m_currentPythonProcessPID = process ? process->processId() : 0;
    Q_EMIT currentPythonProcessChanged();
}

void PythonBridgeService::setCurrentConnectionRequestProcess(QProcess *process)
{
    // Separate from the inbox slot, so a connection run and an inbox agent can be tracked and
    // stopped independently.
    m_currentConnectionRequestProcess = process;
    m_currentConnectionRequestPID = process ? process->processId() : 0;
    Q_EMIT currentConnectionRequestProcessChanged();
}
