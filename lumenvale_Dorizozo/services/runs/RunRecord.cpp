#include "services/runs/RunRecord.h"

#include "services/runs/ProcessingStateManager.h"

RunRecord::RunRecord(RunKind kind, QObject *runner, ProcessingStateManager *progress, Stopper stopper, QObject *parent)
    : QObject(parent)
    , m_kind(kind)
    , m_runner(runner)
    , m_progress(progress ? progress : new ProcessingStateManager(this))
    , m_stopper(std::move(stopper))
{
}

void RunRecord::requestStop()
{
    if (m_stopRequested || !canStop())
        return;
    m_stopRequested = true;
    Q_EMIT stopRequested();
    // Either stop may end its holder at once: both are taken before either runs.
    const Stopper part = m_partStopper;
    const Stopper whole = m_runnerHolds ? m_stopper : Stopper();
    if (part)
        part();
    if (whole)
        whole();
}
