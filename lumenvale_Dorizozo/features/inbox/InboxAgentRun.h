// One run of an inbox agent (draft or send) from its start until its script has ended: it waits
// for the Python environment, launches the script through the automation bridge, keeps the run's
// record in the session's run centre (progress, Stop, outcome) and deletes itself at its end. It
// belongs to no screen, so leaving the inbox never ends or orphans it; an inbox screen finds it
// with running() and shows it.
#pragma once

#include "features/inbox/InboxRecords.h"
#include "platform/SystemLog.h"
#include "services/automation/AutomationResult.h"
#include "services/runs/RunCenter.h"
#include "services/runs/RunOutcome.h"

#include <QObject>
#include <QPointer>
#include <QProcess>
#include <QString>

class PythonBridgeService;

class InboxAgentRun : public QObject
{
    Q_OBJECT
public:
    // Opens the record of a run of this agent and starts it: the draft agent for userId (upper
    // case), collecting messages when told. Nothing when an inbox agent run is open already.
    static InboxAgentRun *start(InboxAgentType type, PythonBridgeService &bridge, const QString &userId, bool collectMessages);
    // The session's open inbox agent run, or none.
    static InboxAgentRun *running();

    InboxAgentType type() const { return m_type; }
    RunRecord *record() const;
    // The script while it runs; none while the run waits for the environment or its launch.
    QProcess *process() const { return m_process; }

    static QString stoppedText() { return QStringLiteral("Agent stopped."); }
    // The words a screen shows for a run that finished: the draft agent's end is followed by a sync.
    static QString finishedText(InboxAgentType type);

Q_SIGNALS:
    // The script was launched and runs.
    void scriptStarted();

private:
    InboxAgentRun(InboxAgentType type, PythonBridgeService &bridge, const QString &userId, bool collectMessages);

    void begin();
    void launch();
    void waitForEnvironment();
    void handleEnvironmentReady();
    void handleLaunch(const AutomationResult &result, QProcess *process);
    void handleScriptEnd(int status, bool bySignal);
    void followProgress(const QVariantMap &info);
    // The record's Stop: ends the wait or the script; the run ends once its script has ended.
    void stop();
    void endScript();
    void setPhase(const QString &text);
    void finish(const RunOutcome &outcome);
    void withdrawObservers();

    Logger m_logger;
    InboxAgentType m_type;
    QPointer<PythonBridgeService> m_bridge;
    QString m_userId;
    bool m_collectMessages;
    QPointer<RunCenter> m_runs;
    QPointer<QProcess> m_process;
    bool m_stopRequested = false;
    bool m_ended = false;
    int m_setupObserverId = 0;
    int m_progressObserverId = 0;
};
