#include "services/runs/RunCenter.h"

RunCenter &RunCenter::shared()
{
    static auto *center = new RunCenter();
    return *center;
}

RunCenter::RunCenter(QObject *parent)
    : QObject(parent)
{
}

bool RunCenter::holdResearch(QObject *holder)
{
    if (m_researchHolder)
        return m_researchHolder == holder;
    m_researchHolder = holder;
    m_holderGone = connect(holder, &QObject::destroyed, this, &RunCenter::dropHolder);
    Q_EMIT researchHeldChanged(true);
    return true;
}

void RunCenter::releaseResearch(const QObject *holder)
{
    if (!holder || m_researchHolder.data() != holder)
        return;
    dropHolder();
}

void RunCenter::dropHolder()
{
    disconnect(m_holderGone);
    m_researchHolder = nullptr;
    Q_EMIT researchHeldChanged(false);
}

void RunCenter::keepOutcome(RunFlow flow, const RunOutcome &outcome)
{
    m_outcomes.insert(flow, outcome);
}

std::optional<RunOutcome> RunCenter::takeOutcome(RunFlow flow)
{
    const auto found = m_outcomes.constFind(flow);
    if (found == m_outcomes.constEnd())
        return std::nullopt;
    const RunOutcome outcome = *found;
    m_outcomes.erase(found);
    return outcome;
}

void RunCenter::forgetOutcomes()
{
    m_outcomes.clear();
}

void RunCenter::resetResearchProgressIfIdle()
{
    if (!isResearchHeld())
        m_researchProgress.reset();
}
