/*
 * Runs the board's connection requests through the bridge and mirrors them on the run's record. A
 * start opens the record, then hands the bridge callbacks tied to the generation that begin
 * returned, so reports of an earlier run are dropped. While the run goes on, the bridge's tracking
 * signal drives the counts, and the final summary is turned into the outcome that ends the run.
 */
#include "services/automation/ColdOutreachRun.h"

#include "services/automation/OutreachEnd.h"
#include "services/automation/PythonBridgeService.h"
#include "services/runs/ProcessingStateManager.h"

ColdOutreachRun &ColdOutreachRun::of(PythonBridgeService &bridge)
{
    // Only direct children are searched, so a run that belongs to an object deeper in the tree is
    // not picked up.
    if (auto *run = bridge.findChild<ColdOutreachRun *>(QString(), Qt::FindDirectChildrenOnly))
        return *run;
    return *new ColdOutreachRun(bridge);
}

ColdOutreachRun::ColdOutreachRun(PythonBridgeService &bridge)
    : BoardAutomationRun(bridge, RunKind::ColdOutreach, QStringLiteral("connection_request_agent"))
{
    connect(&bridge, &PythonBridgeService::connectionTrackingChanged, this, &ColdOutreachRun::followCounts);
}

bool ColdOutreachRun::start(const QStringList &links, RunCenter &runs, AutomationCompletion launched)
{
    const std::optional<int> generation = begin(links, runs);
    if (!generation)
        return false;
    // Counting restarts with each run; a value left from the last one would hold back the progress
    // message until the new run passed it.
    m_counted = 0;
    // The bridge keeps the callbacks and may call them after the run is gone, so they hold a
    // guarded pointer.
    QPointer<ColdOutreachRun> self(this);
    const AutomationCompletion handleLaunch = launchHandler(*generation);
    bridge().runConnectionRequests(
        links,
        [self, generation = *generation, handleLaunch, launched](const AutomationResult &result, QProcess *process) {
            // A launch the run no longer waits for (it was stopped meanwhile) is no start to hear of.
            const bool current = self && self->isCurrent(generation);
            // The check above comes first because handling a failed launch may end the run, and
            // launched must still hear of that failure.
            handleLaunch(result, process);
            if (current && launched)
                launched(result, process);
        },
        [self, generation = *generation](const QVariantMap &info) {
            if (self && self->isCurrent(generation))
                self->end(coldOutreachOutcome(info));
        },
        cancelledCheck(*generation));
    return true;
}

void ColdOutreachRun::followCounts()
{
    if (!isRunning())
        return;
    const qint64 completed = bridge().completedProfileCount();
    const qint64 expected = bridge().expectedProfileCount();
    progress().setTotalProfiles(expected);
    progress().setCurrentIndex(completed);
    // The message changes only when the count rises: going from 2 to 3 of 5 gives "Processing...
    // (3/5 completed)", while a new total alone leaves the text as it is.
    if (completed > m_counted)
        progress().setProgressMessage(QStringLiteral("Processing... (%1/%2 completed)").arg(completed).arg(expected));
    m_counted = completed;
}
