// A research run straight over the automation bridge's research script, for profiles researched
// again (the shortlist's rerun): one run at a time in the whole process (the research pipeline's
// flag), ended when the bridge's run ends (its last child, after any browser restart). The flag
// stays held while a child is launched or lives, also when the run's owner goes first. It launches through the application's bridge unless
// given another.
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
    static QString stoppedText();
    void finish(const QString &failure);

    QPointer<PythonBridgeService> m_bridge;
    QPointer<QProcess> m_process;
    bool m_active = false;
    bool m_childrenLive = false;
    bool m_stopRequested = false;
};
