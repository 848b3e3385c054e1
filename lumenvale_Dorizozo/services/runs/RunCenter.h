// The session's one home for runs: the research flag (one research run at a time, held by the
// run that took it until that run lets it go or is destroyed), the progress that research and
// outreach runs show, and the outcome of a run that ended while no screen of its flow showed it,
// kept until a screen of that flow takes it. Screens read and command runs through it; only the
// run holding the research flag writes the research progress back to rest.
#pragma once

#include "services/runs/ProcessingStateManager.h"
#include "services/runs/RunOutcome.h"

#include <QHash>
#include <QMetaObject>
#include <QObject>
#include <QPointer>

#include <optional>

class RunCenter : public QObject
{
    Q_OBJECT
public:
    static RunCenter &shared();

    // Research runs (long list, shortlist, workflow) share one progress: one runs at a time.
    ProcessingStateManager &researchProgress() { return m_researchProgress; }
    // The outreach board's cold and warm runs show theirs apart from research.
    ProcessingStateManager &outreachProgress() { return m_outreachProgress; }

    bool isResearchHeld() const { return !m_researchHolder.isNull(); }
    QObject *researchHolder() const { return m_researchHolder.data(); }
    // Takes the research flag for holder; false when another holder has it. A holder destroyed
    // while it holds the flag lets it go.
    bool holdResearch(QObject *holder);
    // Lets the flag go when holder has it; nothing otherwise.
    void releaseResearch(const QObject *holder);

    // Keeps how a run of flow ended until a screen of that flow takes it; a later end of the same
    // flow replaces it.
    void keepOutcome(RunFlow flow, const RunOutcome &outcome);
    std::optional<RunOutcome> takeOutcome(RunFlow flow);
    bool hasOutcome(RunFlow flow) const { return m_outcomes.contains(flow); }
    // Sign-out: the outcomes belonged to the account that went.
    void forgetOutcomes();

    // Puts the research progress to rest, unless a run holds the research flag.
    void resetResearchProgressIfIdle();

Q_SIGNALS:
    void researchHeldChanged(bool held);

private:
    explicit RunCenter(QObject *parent = nullptr);
    void dropHolder();

    ProcessingStateManager m_researchProgress;
    ProcessingStateManager m_outreachProgress;
    QPointer<QObject> m_researchHolder;
    QMetaObject::Connection m_holderGone;
    QHash<RunFlow, RunOutcome> m_outcomes;
};
