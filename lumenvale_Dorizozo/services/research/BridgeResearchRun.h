// The workflow's research run over the automation bridge's research script: one run at a time
// in the whole process (the research pipeline's flag), ended when the script's process ends.
// It launches through the application's bridge unless given another.
#pragma once

#include "services/research/WorkflowResearchRun.h"

#include <QPointer>
#include <QProcess>

class PythonBridgeService;

class BridgeResearchRun : public WorkflowResearchRun
{
    Q_OBJECT
public:
    explicit BridgeResearchRun(QObject *parent = nullptr);
    BridgeResearchRun(PythonBridgeService &bridge, QObject *parent);
    ~BridgeResearchRun() override;

    bool start(const QStringList &links, QString *refusal) override;
    void stop() override;

private:
    void finish(const QString &failure);

    QPointer<PythonBridgeService> m_bridge;
    QPointer<QProcess> m_process;
    bool m_active = false;
};
