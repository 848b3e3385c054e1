#include "services/research/BridgeResearchRun.h"

#include "platform/NotificationCenter.h"
#include "services/automation/PythonBridgeService.h"
#include "services/research/ProcessingStateManager.h"

BridgeResearchRun::BridgeResearchRun(QObject *parent)
    : BridgeResearchRun(PythonBridgeService::shared(), parent)
{
}

BridgeResearchRun::BridgeResearchRun(PythonBridgeService &bridge, QObject *parent)
    : WorkflowResearchRun(parent)
    , m_bridge(&bridge)
{
}

BridgeResearchRun::~BridgeResearchRun()
{
    if (!m_active)
        return;
    // The child goes on without its owner: the flag is let go when it ends.
    if (m_process && m_process->state() != QProcess::NotRunning) {
        QObject::connect(m_process, &QProcess::finished, m_process, [] { ProcessingStateManager::setResearchRunActive(false); });
        return;
    }
    ProcessingStateManager::setResearchRunActive(false);
}

bool BridgeResearchRun::start(const QStringList &links, QString *refusal)
{
    if (ProcessingStateManager::isResearchRunActive()) {
        *refusal = QStringLiteral("Another research run is in progress. Wait until it has finished.");
        return false;
    }
    if (!m_bridge) {
        *refusal = QStringLiteral("The automation is not available.");
        return false;
    }
    ProcessingStateManager::setResearchRunActive(true);
    m_active = true;
    QPointer<BridgeResearchRun> self(this);
    m_bridge->runLinkedInAutomation(links, [self](const AutomationResult &result, QProcess *process) {
        if (!self)
            return;
        if (!result.succeeded || !process) {
            self->finish(result.error.description);
            return;
        }
        self->m_process = process;
        QObject::connect(process, &QProcess::finished, self.data(), [self] { self->finish({}); });
        NotificationCenter::shared().post(QStringLiteral("ProcessingStarted"));
        Q_EMIT self->started();
    });
    return true;
}

void BridgeResearchRun::stop()
{
    if (m_process)
        m_process->terminate();
    else
        finish(QStringLiteral("The research run was stopped."));
}

void BridgeResearchRun::finish(const QString &failure)
{
    if (!m_active)
        return;
    m_active = false;
    ProcessingStateManager::setResearchRunActive(false);
    Q_EMIT ended(failure);
}
