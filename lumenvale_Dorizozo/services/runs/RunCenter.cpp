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

RunRecord *RunCenter::beginRun(RunKind kind, QObject *runner, RunRecord::Stopper stop)
{
    if (RunRecord *open = recordOf(runner))
        return open;
    if (isResearch(kind) && isResearchHeld())
        return nullptr;
    if (isOutreach(kind) && runIn(RunFlow::Outreach))
        return nullptr;
    auto *record = new RunRecord(kind, runner, sharedProgressFor(kind), std::move(stop), this);
    m_records.append(record);
    connect(runner, &QObject::destroyed, record, [this, record] { holderGone(record, false); });
    Q_EMIT runStarted(record);
    if (isResearch(kind)) {
        connect(record, &RunRecord::stopRequested, this, &RunCenter::researchStopRequested);
        Q_EMIT researchHeldChanged(true);
    }
    return record;
}

RunRecord *RunCenter::beginPart(RunRecord *record, QObject *part, RunRecord::Stopper stop)
{
    if (!record || !m_records.contains(record) || !record->m_runnerHolds)
        return nullptr;
    if (record->m_part)
        return record->m_part == part ? record : nullptr;
    record->m_part = part;
    record->m_partStopper = std::move(stop);
    connect(part, &QObject::destroyed, record, [this, record] { holderGone(record, true); });
    return record;
}

void RunCenter::endRun(const QObject *runner, std::optional<RunOutcome> outcome)
{
    RunRecord *record = recordOf(runner);
    if (!record)
        return;
    disconnect(runner, &QObject::destroyed, record, nullptr);
    letGo(record, record->m_part == runner, std::move(outcome));
}

void RunCenter::letGo(RunRecord *record, bool part, std::optional<RunOutcome> outcome)
{
    if (part) {
        record->m_part = nullptr;
        record->m_partStopper = {};
    } else {
        record->m_runnerHolds = false;
    }
    if (!record->isHeld())
        close(record, std::move(outcome));
}

void RunCenter::holderGone(RunRecord *record, bool part)
{
    // The last holder that went mid-run leaves no progress saying a run goes on; one that goes
    // while the other still holds the record leaves the progress to it.
    if (part ? !record->m_runnerHolds : !record->m_part)
        putProgressToRest(record);
    letGo(record, part, std::nullopt);
}

void RunCenter::close(RunRecord *record, std::optional<RunOutcome> outcome)
{
    if (!m_records.removeOne(record))
        return;
    const RunFlow flow = record->flow();
    const RunKind kind = record->kind();
    if (outcome && !record->m_sessionEnded)
        keepOutcome(flow, *outcome);
    record->deleteLater();
    if (isResearch(kind))
        Q_EMIT researchHeldChanged(false);
    Q_EMIT runEnded(flow, kind);
}

void RunCenter::putProgressToRest(const RunRecord *record)
{
    // A shared progress is one open run's at a time: no other run shows it.
    ProcessingStateManager &progress = record->progress();
    progress.stopEstimatedProgress();
    progress.setIsProcessing(false);
}

RunRecord *RunCenter::recordOf(const QObject *runner) const
{
    if (!runner)
        return nullptr;
    for (RunRecord *record : m_records)
        if ((record->m_runnerHolds && record->m_runner == runner) || (record->m_part && record->m_part == runner))
            return record;
    return nullptr;
}

RunRecord *RunCenter::runIn(RunFlow flow) const
{
    for (auto it = m_records.crbegin(); it != m_records.crend(); ++it)
        if ((*it)->flow() == flow)
            return *it;
    return nullptr;
}

RunRecord *RunCenter::runOf(RunKind kind) const
{
    for (auto it = m_records.crbegin(); it != m_records.crend(); ++it)
        if ((*it)->kind() == kind)
            return *it;
    return nullptr;
}

RunRecord *RunCenter::researchRecord() const
{
    for (RunRecord *record : m_records)
        if (isResearch(record->kind()))
            return record;
    return nullptr;
}

bool RunCenter::isResearchStopping() const
{
    const RunRecord *record = researchRecord();
    return record && record->isStopRequested();
}

QObject *RunCenter::researchHolder() const
{
    const RunRecord *record = researchRecord();
    return record ? record->runner() : nullptr;
}

ProcessingStateManager *RunCenter::sharedProgressFor(RunKind kind)
{
    if (isResearch(kind))
        return &m_researchProgress;
    if (flowOf(kind) == RunFlow::Outreach)
        return &m_outreachProgress;
    return nullptr;
}

void RunCenter::keepOutcome(RunFlow flow, const RunOutcome &outcome)
{
    m_outcomes.insert(flow, outcome);
}

std::optional<RunOutcome> RunCenter::takeOutcome(RunFlow flow)
{
    std::optional<RunOutcome> outcome = keptOutcome(flow);
    m_outcomes.remove(flow);
    return outcome;
}

std::optional<RunOutcome> RunCenter::keptOutcome(RunFlow flow) const
{
    const auto found = m_outcomes.constFind(flow);
    if (found == m_outcomes.constEnd())
        return std::nullopt;
    return *found;
}

void RunCenter::endSession()
{
    // A run may end its record at once when asked to stop: ask from a copy of the list.
    const QList<RunRecord *> open = m_records;
    for (RunRecord *record : open) {
        record->m_sessionEnded = true;
        if (m_records.contains(record))
            record->requestStop();
    }
    m_outcomes.clear();
}

void RunCenter::resetResearchProgressIfIdle()
{
    if (!isResearchHeld())
        m_researchProgress.reset();
}
