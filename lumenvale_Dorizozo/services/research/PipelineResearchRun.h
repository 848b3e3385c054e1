// The workflow's research run through the research pipeline: its links go to a CSVUploadViewModel
// on a list of their own (the long list's queue never sees them), whose startProcessing reads
// today's count, keeps the batch and daily limits and counts every researched profile. The
// pipeline's run keeps that view model until it ends, so a run outlives the workflow screen that
// started it; attach() takes up such a run when the screen appears again.
#pragma once

#include "services/research/CSVUploadViewModel.h"
#include "services/research/WorkflowResearchRun.h"

#include <QPointer>

class PythonBridgeService;
class ResearchQueueStore;

class PipelineResearchRun : public WorkflowResearchRun
{
    Q_OBJECT
public:
    // A run for the account of the shared queue, over the shared bridge, unless given others.
    explicit PipelineResearchRun(QObject *parent = nullptr);
    PipelineResearchRun(ResearchQueueStore &account, PythonBridgeService *bridge, QObject *parent);

    // The workflow's run in progress, taken up by a run owned by parent; none when none runs.
    static PipelineResearchRun *attach(QObject *parent);

    bool start(const QStringList &links, RunRecord *research, QString *refusal) override;
    void stop() override;
    QStringList investorIds() const override;
    void setInvestorIds(const QStringList &ids) override;
    qint64 researchedInEarlierBatches() const override;
    QHash<QString, int> attempts() const override;
    void setAttempts(const QHash<QString, int> &attempts) override;
    void setResearchedInEarlierBatches(qint64 count) override;
    QString pauseStatus() const override;
    qint64 researchedCount() const override;
    // The pipeline's view model of this run.
    CSVUploadViewModel *viewModel() const { return m_viewModel.data(); }

private:
    explicit PipelineResearchRun(CSVUploadViewModel *running, QObject *parent);
    void follow(CSVUploadViewModel *viewModel);
    void handleEnd(CSVUploadViewModel::RunEnd end, const QString &failure);

    QPointer<CSVUploadViewModel> m_viewModel;
    // The run's own list, kept by its view model.
    QPointer<ResearchQueueStore> m_links;
};
