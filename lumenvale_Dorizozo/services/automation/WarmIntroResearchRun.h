// The board's warm-introduction research, held for the session by the bridge it runs on: it
// outlives the screen that started it (a sidebar switch deletes the screen and its model) and
// keeps going, through browser restarts, until its last child ends or it is stopped. A screen
// that appears attaches to it: a run in progress shows its progress and Stop, and an end that
// came while no screen looked is kept until one takes it. A run in which every investor failed
// ends as failed, with the reason, instead of opening an empty summary.
#pragma once

#include <QObject>
#include <QPointer>
#include <QSet>
#include <QStringList>
#include <QVariantMap>

class ProcessingStateManager;
class PythonBridgeService;
class QProcess;

class WarmIntroResearchRun : public QObject
{
    Q_OBJECT
public:
    enum class State { Idle, Running, Completed, Failed };

    // The run of this bridge (made on first use, a child of the bridge).
    static WarmIntroResearchRun &of(PythonBridgeService &bridge);

    State state() const { return m_state; }
    bool isRunning() const { return m_state == State::Running; }
    // Why the last run failed, in words; empty unless the state is Failed.
    QString failureMessage() const { return m_failureMessage; }
    QProcess *currentProcess() const { return m_process; }

    // Starts the research for these profiles; the shared progress is put back to rest when
    // the run ends while no screen takes its end.
    void start(const QStringList &links, ProcessingStateManager *progress);
    // Ends the running child; a launch still on its way ends as soon as it comes up.
    void stop();
    // The screen has shown how the run ended: back to idle.
    void acknowledgeEnd();

Q_SIGNALS:
    // The research wrote its final signal: the summary of mutual connections can open.
    void completed();
    // The run could not start, ended without its final signal, or every investor failed.
    void failed(const QString &message);

private:
    explicit WarmIntroResearchRun(PythonBridgeService &bridge);
    void handleLaunch(int generation, bool succeeded, const QString &error, QProcess *process);
    void handleErrorLine(const QVariantMap &info);
    void endWithFinalSignal();
    void end(State state, const QString &message);

    PythonBridgeService &m_bridge;
    QPointer<ProcessingStateManager> m_progress;
    State m_state = State::Idle;
    int m_generation = 0;
    QPointer<QProcess> m_process;
    QString m_lastError;
    QString m_lastProblem; // the script's words for the last investor that failed
    QSet<QString> m_links;
    QSet<QString> m_failedLinks;
    QString m_failureMessage;
};
