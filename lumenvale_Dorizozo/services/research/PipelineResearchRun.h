// The workflow's research run through the research pipeline: its links go to a CSVUploadViewModel
// of their own on the shared research queue, whose startProcessing reads today's count, keeps the
// batch and daily limits, marks the queue's entries and counts every researched profile. The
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
    // A run over the shared queue and bridge unless given others.
    explicit PipelineResearchRun(QObject *parent = nullptr);
    PipelineResearchRun(ResearchQueueStore &queue, PythonBridgeService *bridge, QObject *parent);

    // The workflow's run in progress, taken up by a run owned by parent; none when none runs.
    static PipelineResearchRun *attach(QObject *parent);

    bool start(const QStringList &links, QString *refusal) override;
    void stop() override;
    QStringList investorIds() const override;
    void setInvestorIds(const QStringList &ids) override;
    // The pipeline's view model of this run.
    CSVUploadViewModel *viewModel() const { return m_viewModel.data(); }

private:
    explicit PipelineResearchRun(CSVUploadViewModel *running, QObject *parent);
    void follow(CSVUploadViewModel *viewModel);
    void handleEnd(CSVUploadViewModel::RunEnd end, const QString &failure);

    QPointer<CSVUploadViewModel> m_viewModel;
};
