// The workflow's research run over the automation bridge's research script: one run at a time
// in the whole process (the research pipeline's flag), ended when the script's process ends.
#pragma once

#include "features/dashboard/WorkflowResearchRun.h"

#include <QPointer>
#include <QProcess>

class BridgeResearchRun : public WorkflowResearchRun
{
    Q_OBJECT
public:
    using WorkflowResearchRun::WorkflowResearchRun;
    ~BridgeResearchRun() override;

    bool start(const QStringList &links, QString *refusal) override;
    void stop() override;

private:
    void finish(const QString &failure);

    QPointer<QProcess> m_process;
    bool m_active = false;
};
