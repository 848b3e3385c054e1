// A run of the outreach board held for the session beside the bridge it runs on: it outlives the
// screen that started it (a sidebar switch deletes the board and its model) and goes on, through
// browser restarts, until its script ends, it is stopped or the session ends. While it runs it
// holds its record in the run centre: the progress the board shows, the Stop any screen may give,
// and at its end the outcome in the founder's words, which waits there until a board shows it.
// ColdOutreachRun and WarmIntroResearchRun are its two kinds.
#pragma once

#include "services/automation/AutomationResult.h"
#include "services/failure/Failure.h"
#include "services/runs/RunKind.h"
#include "services/runs/RunRecord.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <functional>
#include <optional>

class ProcessingStateManager;
class PythonBridgeService;
class QProcess;
class RunCenter;

class BoardAutomationRun : public QObject
{
    Q_OBJECT
public:
    static inline const QString stoppedMessage = QStringLiteral("Process stopped by user");
    // Why a start was refused: the founder's LinkedIn account is busy with another outreach run.
    static inline const QString accountBusyMessage =
        QStringLiteral("Another outreach run is using your LinkedIn account. Stop it on My Investor CRM or wait until it ends.");

    bool isRunning() const { return m_record != nullptr; }
    // The child working now; none before the first launch and between a browser restart's two.
    QProcess *currentProcess() const { return m_process; }
    // Ends the running child and the run as stopped; a launch still on its way ends as soon as
    // its child comes up.
    void stop();

protected:
    BoardAutomationRun(PythonBridgeService &bridge, RunKind kind, QString script);

    // Opens the run's record in runs for these links, with the progress going; the launch that
    // follows is tagged with the returned generation. Nothing while this run or another outreach
    // run goes on.
    std::optional<int> begin(const QStringList &links, RunCenter &runs);
    bool isCurrent(int generation) const { return isRunning() && generation == m_generation; }
    // What the bridge asks of a launch of this generation: its start, and whether a browser
    // restart should still happen.
    AutomationCompletion launchHandler(int generation);
    std::function<bool()> cancelledCheck(int generation);
    // Puts the run's progress to rest and ends its record with how it ended.
    void end(const RunOutcome &outcome);

    PythonBridgeService &bridge() const { return m_bridge; }
    ProcessingStateManager &progress() const;
    // Why the last error line of the run's script failed; none when none came.
    const std::optional<Failure> &lastFailure() const { return m_lastFailure; }
    // What to press to try again, in lower case ("start the outreach again").
    QString retryWords() const;
    // An error line of the run's script for one investor: its link and why.
    virtual void noteFailedProfile(const QString &link, const Failure &failure);

private:
    void handleLaunch(int generation, const AutomationResult &result, QProcess *process);
    // The run as the founder's words name it ("Outreach").
    QString runName() const;
    void handleProgressLine(const QVariantMap &info);

    PythonBridgeService &m_bridge;
    RunKind m_kind;
    QString m_script;
    QPointer<RunCenter> m_runs;
    QPointer<RunRecord> m_record;
    int m_generation = 0;
    QPointer<QProcess> m_process;
    std::optional<Failure> m_lastFailure;
};
