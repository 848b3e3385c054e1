/*
 * Runs a workflow's batch of links through a CSVUploadViewModel and passes its signals on as those
 * of WorkflowResearchRun. The view model is either built here over its own in-memory queue or
 * taken over while already running, and both ways end in follow(). start() fills the queue and
 * launches the run, whose end arrives later through handleEnd(). Investor ids, attempts and
 * earlier counts are kept by the view model, so a run taken over still has them.
 */
#include "services/research/PipelineResearchRun.h"

#include "services/runs/RunCenter.h"
#include "services/research/ResearchQueueStore.h"
#include "services/session/SessionServices.h"

PipelineResearchRun::PipelineResearchRun(QObject *parent)
    : PipelineResearchRun(ResearchQueueStore::shared(), nullptr, parent)
{
}

PipelineResearchRun::PipelineResearchRun(ResearchQueueStore &account, PythonBridgeService *bridge, QObject *parent)
    : WorkflowResearchRun(parent)
{
    // Only the user is taken from the account's store. The lambda holds its own copy, so the new
    // store keeps this user if the account's changes later.
    const std::optional<QUuid> user = account.user();
    auto *links = new ResearchQueueStore([user] { return user; }, nullptr, ResearchQueueStore::Lists::InMemory);
    auto *viewModel = new CSVUploadViewModel(*links, this);
    // The view model needs the store when it is built, so the store can become its child only
    // afterwards; from then on it is deleted with the view model.
    links->setParent(viewModel);
    m_links = links;
    // attach() looks for a running view model by this origin.
    viewModel->setOrigin(CSVUploadViewModel::Origin::Workflow);
    if (bridge)
        viewModel->setAutomationBridge(bridge);
    follow(viewModel);
}

// No m_links is assigned on this path, which is why start() checks it before replacing the queue.
PipelineResearchRun::PipelineResearchRun(CSVUploadViewModel *running, QObject *parent)
    : WorkflowResearchRun(parent)
{
    running->setKeeper(this);
    follow(running);
}

PipelineResearchRun *PipelineResearchRun::attach(QObject *parent)
{
    // With no workflow run in progress the result is null.
    CSVUploadViewModel *running = CSVUploadViewModel::runInProgress(CSVUploadViewModel::Origin::Workflow);
    return running ? new PipelineResearchRun(running, parent) : nullptr;
}

void PipelineResearchRun::follow(CSVUploadViewModel *viewModel)
{
    m_viewModel = viewModel;
    connect(viewModel, &CSVUploadViewModel::batchLaunched, this, &WorkflowResearchRun::started);
    connect(viewModel, &CSVUploadViewModel::runEnded, this, &PipelineResearchRun::handleEnd);
    connect(viewModel, &CSVUploadViewModel::popupsChanged, this, &WorkflowResearchRun::pauseChanged);
    // The count can change with the counters or with the list, so both signals ask listeners to
    // read researchedCount() again.
    connect(viewModel, &CSVUploadViewModel::countersChanged, this, &WorkflowResearchRun::researchedCountChanged);
    connect(viewModel, &CSVUploadViewModel::investorsChanged, this, &WorkflowResearchRun::researchedCountChanged);
}

QString PipelineResearchRun::pauseStatus() const
{
    return m_viewModel ? m_viewModel->pauseStatus() : QString();
}

qint64 PipelineResearchRun::researchedCount() const
{
    return m_viewModel ? m_viewModel->completedThisRun() : 0;
}

bool PipelineResearchRun::start(const QStringList &links, RunRecord *research, QString *refusal)
{
    const RunCenter &runs = SessionServices::currentRuns();
    // A held research blocks the start unless the record holding it is the one passed in. The
    // refusal pointer is written without a check, so callers must supply it.
    if (!m_viewModel || (runs.isResearchHeld() && runs.researchRecord() != research)) {
        *refusal = CSVUploadViewModel::refusalWhileAnotherRuns();
        return false;
    }
    QList<InvestorData> entries;
    for (const QString &link : links)
        entries.append(InvestorData::pending(link));
    // The queue and the owning record must be in place before startProcessing(), which launches
    // from them.
    if (m_links)
        m_links->replaceAll(entries);
    m_viewModel->setPartOf(research);
    m_viewModel->startProcessing();
    // startProcessing() gives no result here, so whether it launched is judged by the run being in
    // progress.
    if (!m_viewModel->isRunInProgress()) {
        *refusal = CSVUploadViewModel::refusalWhileAnotherRuns();
        return false;
    }
    return true;
}

// With a run in progress, stopped() follows later from handleEnd(); with none, it is emitted
// within this call, so a caller waiting for it is not left hanging.
void PipelineResearchRun::stop()
{
    if (m_viewModel && m_viewModel->isRunInProgress())
        m_viewModel->requestStop();
    else
        Q_EMIT stopped();
}

QStringList PipelineResearchRun::investorIds() const
{
    return m_viewModel ? m_viewModel->workflowInvestorIds() : QStringList();
}

void PipelineResearchRun::setInvestorIds(const QStringList &ids)
{
    if (m_viewModel)
        m_viewModel->setWorkflowInvestorIds(ids);
}

qint64 PipelineResearchRun::researchedInEarlierBatches() const
{
    return m_viewModel ? m_viewModel->workflowResearchedEarlier() : 0;
}

void PipelineResearchRun::setResearchedInEarlierBatches(qint64 count)
{
    if (m_viewModel)
        m_viewModel->setWorkflowResearchedEarlier(count);
}

QHash<QString, int> PipelineResearchRun::attempts() const
{
    return m_viewModel ? m_viewModel->workflowAttempts() : QHash<QString, int>();
}

void PipelineResearchRun::setAttempts(const QHash<QString, int> &attempts)
{
    if (m_viewModel)
        m_viewModel->setWorkflowAttempts(attempts);
}

void PipelineResearchRun::handleEnd(CSVUploadViewModel::RunEnd end, const QString &failure)
{
    // ended() carries an empty text for a finished run, the view model's own text for a failed one
    // and a fixed sentence for the daily limit. A stop uses its own signal.
    switch (end) {
    case CSVUploadViewModel::RunEnd::Finished:
        Q_EMIT ended({});
        return;
    case CSVUploadViewModel::RunEnd::Stopped:
        Q_EMIT stopped();
        return;
    case CSVUploadViewModel::RunEnd::Failed:
        Q_EMIT ended(failure);
        return;
    case CSVUploadViewModel::RunEnd::DailyLimit:
        Q_EMIT ended(QStringLiteral("today's research limit is reached."));
        return;
    }
}
