// The session's one home for runs. Every run a founder starts opens a record here (its kind,
// progress and Stop) and ends it with its outcome; a run of a research kind holds the one-research
// flag while its record is open, and of the outreach kinds one runs at a time. The outcome waits
// here until a screen of the run's flow takes it, so a run that ends while its screens are closed
// still says how it went. A run object that is destroyed ends its record and lets go of what it
// held. Screens read and command runs through the records; only the run holding the research flag
// puts the research progress to rest. A run made of parts holds its one record, and the research
// flag, from its first part to its end, the waits between its parts included.
#pragma once

#include "services/runs/ProcessingStateManager.h"
#include "services/runs/RunOutcome.h"
#include "services/runs/RunRecord.h"

#include <QHash>
#include <QList>
#include <QObject>

#include <optional>

class RunCenter : public QObject
{
    Q_OBJECT
public:
    // The application's one run centre: the runs and the account service below the session's
    // set reach it here, screens through SessionServices::currentRuns().
    static RunCenter &shared();
    // A centre of its own (tests); the application uses shared().
    explicit RunCenter(QObject *parent = nullptr);

    // Research runs (long list, shortlist, workflow) share one progress: one runs at a time.
    ProcessingStateManager &researchProgress() { return m_researchProgress; }
    // The outreach board's cold and warm runs show theirs apart from research.
    ProcessingStateManager &outreachProgress() { return m_outreachProgress; }

    // Opens the record of runner's run of this kind. A research kind is refused (nothing) while
    // another runner's research record is open, an outreach kind while another runner's
    // outreach record is; a runner that has a record open gets it back.
    RunRecord *beginRun(RunKind kind, QObject *runner, RunRecord::Stopper stop = {});
    // Takes part into the open record of a run made of parts, as the part going on now, with the
    // Stop of its own; refused (nothing) while another part goes on in it or once it has ended.
    RunRecord *beginPart(RunRecord *record, QObject *part, RunRecord::Stopper stop);
    // Ends runner's record, if it has one. An outcome is kept for the flow's screens until one
    // takes it; a run whose screen showed its end already passes none. A part ends only its part,
    // and a run whose part still goes on leaves its record to that part.
    void endRun(const QObject *runner, std::optional<RunOutcome> outcome = std::nullopt);
    RunRecord *recordOf(const QObject *runner) const;
    // The open record of a flow's run, or nothing; the newest when several are open.
    RunRecord *runIn(RunFlow flow) const;
    RunRecord *runOf(RunKind kind) const;
    QList<RunRecord *> runs() const { return m_records; }

    bool isResearchHeld() const { return researchRecord() != nullptr; }
    QObject *researchHolder() const;
    // The record of the research run that holds the flag, or nothing: the run every screen that
    // shows the research progress shows, and whose Stop they give.
    RunRecord *researchRecord() const;
    // Whether the research run that holds the flag was asked to stop and is still ending (its
    // child finishing the profile in hand): it stays the run until it has ended.
    bool isResearchStopping() const;

    // Keeps how a run of flow ended until a screen of that flow takes it; a later end of the same
    // flow replaces it.
    void keepOutcome(RunFlow flow, const RunOutcome &outcome);
    std::optional<RunOutcome> takeOutcome(RunFlow flow);
    bool hasOutcome(RunFlow flow) const { return m_outcomes.contains(flow); }
    // The outcome kept for flow, left for its screen: another screen that showed the run reads it.
    std::optional<RunOutcome> keptOutcome(RunFlow flow) const;
    // Sign-out: every open run is asked to stop, and no outcome of the account that went is kept.
    void endSession();

    // Puts the research progress to rest, unless a run holds the research flag.
    void resetResearchProgressIfIdle();

Q_SIGNALS:
    void researchHeldChanged(bool held);
    // The research run that holds the flag was asked to stop; researchHeldChanged(false) follows
    // once it has ended.
    void researchStopRequested();
    void runStarted(RunRecord *record);
    // A run of flow ended; its outcome, if it left one, waits in takeOutcome(flow).
    void runEnded(RunFlow flow, RunKind kind);

private:
    ProcessingStateManager *sharedProgressFor(RunKind kind);
    // The holder (the run, or its part) lets go of the record; the last one closes it.
    void letGo(RunRecord *record, bool part, std::optional<RunOutcome> outcome);
    void holderGone(RunRecord *record, bool part);
    void close(RunRecord *record, std::optional<RunOutcome> outcome);
    // A run object that went mid-run leaves no progress saying a run goes on.
    void putProgressToRest(const RunRecord *record);

    ProcessingStateManager m_researchProgress;
    ProcessingStateManager m_outreachProgress;
    QList<RunRecord *> m_records;
    QHash<RunFlow, RunOutcome> m_outcomes;
};
