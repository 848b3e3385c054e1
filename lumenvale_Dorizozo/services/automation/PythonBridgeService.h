// The one object through which the application prepares the Python automation environment and
// runs the automation scripts as child processes, turning their output into notifications.
// Implemented in PythonBridgeService.cpp (state, logging, stopping), PythonBridgeSetup.cpp
// (interpreter, agent folder, packages) and PythonBridgeRuns.cpp / PythonBridgeOutreach.cpp /
// PythonBridgeInbox.cpp (the runs).
#pragma once

#include "platform/SystemLog.h"
#include "services/automation/AutomationCredentials.h"
#include "services/automation/AutomationResult.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSet>
#include <QStringList>
#include <QVariantMap>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class AutomationChild;
class AutomationPrompts;

class PythonBridgeService : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString pythonPath READ pythonPath NOTIFY pythonPathChanged)
    Q_PROPERTY(QString venvPythonPath READ venvPythonPath NOTIFY venvPythonPathChanged)
    Q_PROPERTY(bool environmentSetupDone READ environmentSetupDone NOTIFY environmentSetupDoneChanged)
    Q_PROPERTY(bool browserAutomationSetup READ browserAutomationSetup NOTIFY browserAutomationSetupChanged)
    Q_PROPERTY(bool isVerifyingPackages READ isVerifyingPackages NOTIFY isVerifyingPackagesChanged)
    Q_PROPERTY(bool isSettingUp READ isSettingUp NOTIFY isSettingUpChanged)
    Q_PROPERTY(QStringList failedPackages READ failedPackages NOTIFY failedPackagesChanged)
    Q_PROPERTY(qint64 expectedProfileCount READ expectedProfileCount NOTIFY connectionTrackingChanged)
    Q_PROPERTY(qint64 completedProfileCount READ completedProfileCount NOTIFY connectionTrackingChanged)
    Q_PROPERTY(QStringList processedProfileUrls READ processedProfileUrls NOTIFY connectionTrackingChanged)
    Q_PROPERTY(QProcess *currentPythonProcess READ currentPythonProcess NOTIFY currentPythonProcessChanged)
    Q_PROPERTY(qint64 currentPythonProcessPID READ currentPythonProcessPID NOTIFY currentPythonProcessChanged)
    Q_PROPERTY(QProcess *currentConnectionRequestProcess READ currentConnectionRequestProcess NOTIFY currentConnectionRequestProcessChanged)
    Q_PROPERTY(qint64 currentConnectionRequestPID READ currentConnectionRequestPID NOTIFY currentConnectionRequestProcessChanged)

public:
    static inline const QString AutomationProgress = QStringLiteral("AutomationProgress");
    static inline const QString BrowserLogUpdate = QStringLiteral("BrowserLogUpdate");
    static inline const QString PythonEnvironmentSetupComplete = QStringLiteral("PythonEnvironmentSetupComplete");
    static inline const QString PythonBridgeLogNotification = QStringLiteral("PythonBridgeLogNotification");
    static inline const QString RequestPythonBridgeLogs = QStringLiteral("RequestPythonBridgeLogs");
    static inline const QString LinkedInLoginConfirmed = QStringLiteral("LinkedInLoginConfirmed");
    static inline const QString ProfileOutreachComplete = QStringLiteral("ProfileOutreachComplete");
    static inline const QString OutreachProcessComplete = QStringLiteral("OutreachProcessComplete");
    static inline const QString MessageGenerationCompleted = QStringLiteral("messageGenerationCompletedNotification");
    static inline const QString FinalSignal = QStringLiteral("PROCESS_COMPLETE_FINAL_SIGNAL");
    // Key of both run notifications naming the script that wrote the line (e.g. "linkedin_automation").
    static inline const QString ScriptKey = QStringLiteral("script");
    static inline const QString ResearchScript = QStringLiteral("linkedin_automation");
    // User-defaults key of the page that explains how to install Python.
    static inline const QString PythonInstallerUrlKey = QStringLiteral("pythonInstallerURL");

    enum class OutreachKind { ConnectionRequests, WarmIntroResearch, WarmIntroSending };

    struct Config
    {
        QString scriptsSource;           // the application's Scripts folder
        QString agentFolder;             // "lumenvale_Agent" in the user's cache folder
        QString venvFolder;              // agentFolder + "/venv" when empty
        QStringList pythonCandidates;    // PythonChecker's defaults when empty
        QString systemPython = QStringLiteral("/usr/bin/python3"); // runs the login browser
        QProcessEnvironment applicationEnvironment = QProcessEnvironment::systemEnvironment();
        int maxBrowserRestarts = 2;      // per run, after a browser start failure
        std::chrono::milliseconds stopGrace{5000}; // SIGTERM to SIGKILL, scaled by DelayScale
        std::chrono::seconds commandTimeout{600};  // one set-up command (venv, pip)
    };

    static Config defaultConfig();
    // Scripts/ of the source tree in a build, else Scripts next to the installed executable.
    static QString defaultScriptsSource();
    static PythonBridgeService &shared();

    explicit PythonBridgeService(Config config = defaultConfig(), QObject *parent = nullptr);
    ~PythonBridgeService() override;

    // Where the scripts' credentials come from. Unless set, from AuthService (created on first
    // use), so that the scripts act with the account session the application is signed in with.
    void setCredentialsProvider(AutomationCredentialsProvider provider);
    void setPrompts(std::shared_ptr<AutomationPrompts> prompts);

    const Config &config() const { return m_config; }
    QString scriptsFolder() const;  // the copy in the agent folder
    QString venvFolder() const;
    QString pythonInstallerUrl() const;

    QString pythonPath() const { return m_pythonPath; }
    QString venvPythonPath() const { return m_venvPythonPath; }
    bool environmentSetupDone() const { return m_environmentSetupDone; }
    bool browserAutomationSetup() const { return m_browserAutomationSetup; }
    bool isVerifyingPackages() const { return m_isVerifyingPackages; }
    bool isSettingUp() const { return m_settingUp; }
    QStringList failedPackages() const { return m_failedPackages; }
    qint64 expectedProfileCount() const { return m_expectedProfileCount; }
    qint64 completedProfileCount() const { return m_completedProfileCount; }
    QStringList processedProfileUrls() const;
    QProcess *currentPythonProcess() const { return m_currentPythonProcess; }
    qint64 currentPythonProcessPID() const { return m_currentPythonProcessPID; }
    QProcess *currentConnectionRequestProcess() const { return m_currentConnectionRequestProcess; }
    qint64 currentConnectionRequestPID() const { return m_currentConnectionRequestPID; }

    // Environment set-up: never blocks the interface; one at a time, every caller shares the
    // running one; always ends with "PythonEnvironmentSetupComplete".
    void triggerSetupIfNeeded();
    void setupPythonEnvironment();
    void setupBrowserAutomation(const std::function<void(bool)> &completion);
    void handleSetupError(const QString &description);

    // The runs. Each returns at once; the completion reports the launch.
    // A research run may go through several children (a browser restart replaces one): the
    // completion reports each launch, a failed one included.
    void runLinkedInAutomation(const QStringList &urls, AutomationCompletion completion);
    QCoro::Task<> openLinkedInLoginBrowser();
    void runMessageGenerator(const QString &profileId, const QString &userId, AutomationCompletion completion);
    // Connection requests may go through several children too: the completion reports each
    // launch, onRunEnded the run's end once, with what "OutreachProcessComplete" carries (the
    // script's summary, or "success" false when the script died without it); a run that
    // isCancelled starts no child (its completion reports a failed launch) and is not restarted
    // after the browser warning.
    void runConnectionRequests(const QStringList &urls, AutomationCompletion completion,
                               std::function<void(const QVariantMap &end)> onRunEnded = {}, std::function<bool()> isCancelled = {});
    // A warm-introduction run may go through several children (a browser restart replaces one):
    // the completion reports each launch, onRunEnded the end of the last child, once, whether
    // or not it wrote its final signal first. A run that isCancelled starts no child, as above.
    void runWarmIntroResearch(const QStringList &urls, AutomationCompletion completion,
                              std::function<void()> onCompletionSignal = {}, std::function<bool()> isCancelled = {},
                              std::function<void()> onRunEnded = {});
    void runWarmIntroMessageSending(const QStringList &urls, AutomationCompletion completion,
                                    std::function<void()> onCompletionSignal = {}, std::function<bool()> isCancelled = {},
                                    std::function<void()> onRunEnded = {});
    void runInboxDraftAgent(const QString &userId, bool collectMessages, AutomationCompletion completion);
    void runInboxSendAgent(AutomationCompletion completion);
    void runInboxDraftCreator(const QString &chatId, const QString &userId, bool forceRegenerate,
                              AutomationCompletion completion);

    // Stop the tracked processes: SIGTERM now, SIGKILL after the grace period.
    void terminateInboxAgent();
    // Stops this inbox agent process quietly when its owner goes away: the tracked slot is
    // released at once when it holds it, and its end is logged as a stop, not as a failure.
    void endInboxAgent(QProcess *process);
    void terminateConnectionRequestProcess();

    // The output protocols' line steps.
    // The run's end when the line was its end line ("OutreachProcessComplete" posted with it).
    std::optional<QVariantMap> handleConnectionRequestLine(const QString &line);
    void handleOutputLine(const QString &line, const QString &name, const QString &script);

    void log(const QString &message, const QString &level, const QString &category);
    void handleLogRequest();

Q_SIGNALS:
    void pythonPathChanged();
    void venvPythonPathChanged();
    void environmentSetupDoneChanged();
    void browserAutomationSetupChanged();
    void isVerifyingPackagesChanged();
    void isSettingUpChanged();
    void failedPackagesChanged();
    void connectionTrackingChanged();
    void currentPythonProcessChanged();
    void currentConnectionRequestProcessChanged();

private:
    struct ResearchRun;
    struct OutreachRun;

    struct WaitTexts
    {
        QString waiting;
        QString success;
        QString failure;
    };

    struct SetupOutcome
    {
        bool succeeded = false;
        QString error;
    };

    // Set-up (PythonBridgeSetup.cpp).
    QCoro::Task<> runSetup();
    QCoro::Task<std::optional<QString>> findPythonWithHelp(QString *cancelText);
    bool prepareAgentFolder(QString *error);
    QCoro::Task<QString> runPythonCommand(QStringList arguments);
    QCoro::Task<QString> runVenvCommand(QStringList arguments);
    QCoro::Task<QString> runCommand(QString program, QStringList arguments, QString venv, QString label);
    QCoro::Task<QStringList> installPackages(QStringList packages);
    // Installs the listed packages unless the stamp shows this list was tried already; asks the
    // user once about a failure and tries again only when they say so. The packages that failed.
    QCoro::Task<QStringList> installRequiredPackages();
    QStringList requiredPackages() const;
    void finishSetup(bool succeeded, const QString &error);
    void openInstallerPage();

    // Shared by the runs (PythonBridgeRuns.cpp).
    bool waitForEnvironment(const WaitTexts &texts, std::function<void()> resume, AutomationCompletion completion);
    std::optional<QString> findScript(const QString &name) const;
    // The child holds the account of the credentials it was given until it has exited.
    AutomationChild *launch(const QStringList &arguments, const QProcessEnvironment &environment, const BackendAccount &account, AutomationError *error);
    QCoro::Task<> launchResearch(std::shared_ptr<ResearchRun> run);
    void startResearchChild(std::shared_ptr<ResearchRun> run, bool retry);
    void handleResearchLine(const QString &line);
    void handleResearchError(const std::shared_ptr<ResearchRun> &run, const QString &chunk);
    QCoro::Task<> launchMessageGenerator(QString script, QString profileId, QString userId, AutomationCompletion completion);
    void handleGeneratorLine(const QString &line);
    void refreshSessionAfterExpiry();
    AutomationCredentialsProvider credentialsProvider() const;

    // Connection requests and warm introductions (PythonBridgeOutreach.cpp).
    void runWarmIntro(OutreachKind kind, const QStringList &urls, AutomationCompletion completion, std::function<void()> onCompletionSignal,
                      std::function<bool()> isCancelled, std::function<void()> onRunEnded);
    void runOutreach(std::shared_ptr<OutreachRun> run);
    QCoro::Task<> launchOutreach(std::shared_ptr<OutreachRun> run);
    void handleOutreachError(const std::shared_ptr<OutreachRun> &run, const QString &text);
    void handleOutreachEnd(const std::shared_ptr<OutreachRun> &run, QProcess *process, int status, bool bySignal);
    void reportOutreachEnd(const std::shared_ptr<OutreachRun> &run, int status, bool bySignal);
    void handleWarmIntroLine(const std::shared_ptr<OutreachRun> &run, const QString &line);
    void restartAfterBrowserClosed(std::shared_ptr<OutreachRun> run);
    void resetConnectionTracking(qint64 expected);
    void trackProfileReport(const QString &phase, const QString &profile, const QString &error);

    // Inbox agents (PythonBridgeInbox.cpp).
    enum class InboxKind { DraftAgent, SendAgent, DraftCreator };
    struct InboxRequest
    {
        InboxKind kind;
        QString userId;
        QString chatId;
        bool flag = false; // collect messages / force regenerate
    };
    void runInbox(const InboxRequest &request, AutomationCompletion completion);
    QCoro::Task<> launchInbox(InboxRequest request, QString script, AutomationCompletion completion);
    void setupOutputHandling(AutomationChild *child, bool errorStream, const QString &name, const QString &script);

    void setPythonPath(const QString &path);
    void setVenvPythonPath(const QString &path);
    void setEnvironmentSetupDone(bool done);
    void setBrowserAutomationSetup(bool done);
    void setIsVerifyingPackages(bool verifying);
    void setSettingUp(bool settingUp);
    void setFailedPackages(const QStringList &packages);
    void setCurrentPythonProcess(QProcess *process);
    void setCurrentConnectionRequestProcess(QProcess *process);
    void stopTracked(QProcess *process);
    // Both notifications carry the name of the script whose run they report.
    void postProgress(QVariantMap info, const QString &script);
    void postBrowserLog(const QString &text, const QString &script);

    Config m_config;
    Logger m_logger;
    AutomationCredentialsProvider m_credentialsProvider;
    std::shared_ptr<AutomationPrompts> m_prompts;

    QString m_pythonPath;
    QString m_venvPythonPath;
    bool m_environmentSetupDone = false;
    bool m_browserAutomationSetup = false;
    bool m_isVerifyingPackages = false;
    bool m_settingUp = false;
    QStringList m_failedPackages;

    qint64 m_expectedProfileCount = 0;
    qint64 m_completedProfileCount = 0;
    QSet<QString> m_processedProfileUrls;

    QPointer<QProcess> m_currentPythonProcess;
    qint64 m_currentPythonProcessPID = 0;
    // Inbox agent processes asked to stop: their end is the stop's, not a failure.
    QSet<const QProcess *> m_inboxStopsRequested;
    QPointer<QProcess> m_currentConnectionRequestProcess;
    qint64 m_currentConnectionRequestPID = 0;
};
