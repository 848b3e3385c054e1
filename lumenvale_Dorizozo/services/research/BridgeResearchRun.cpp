#include "services/research/BridgeResearchRun.h"

#include "platform/NotificationCenter.h"
#include "platform/ProcessRegistry.h"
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
    // While a child is launched or lives, the end of the bridge's run lets the flag go.
    if (m_active && !m_childrenLive)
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
    m_childrenLive = true;
    QPointer<BridgeResearchRun> self(this);
    const auto launched = [self](const AutomationResult &result, QProcess *process) {
        if (!self) {
            // The owner went first: its child is not wanted, and the run's end lets the flag go.
            if (process)
                ProcessRegistry::stop(process);
            return;
        }
        if (!result.succeeded || !process) {
            self->m_childrenLive = false;
            self->finish(result.error.description);
            return;
        }
        // A browser restart brings a successor child: it is the one Stop ends.
        self->m_process = process;
        if (self->m_stopRequested) {
            ProcessRegistry::stop(process);
            return;
        }
        NotificationCenter::shared().post(QStringLiteral("ProcessingStarted"));
        Q_EMIT self->started();
    };
    const auto runEnded = [self] {
        if (!self) {
            ProcessingStateManager::setResearchRunActive(false);
            return;
        }
        self->m_childrenLive = false;
        self->finish(self->m_stopRequested ? stoppedText() : QString());
    };
    m_bridge->runLinkedInAutomation(links, launched, runEnded);
    return true;
}

void BridgeResearchRun::stop()
{
    m_stopRequested = true;
    // A child under way is ended, one still being launched is ended as it comes; the run ends
    // with the last child.
    if (m_process && m_process->state() != QProcess::NotRunning)
        ProcessRegistry::stop(m_process);
}

QString BridgeResearchRun::stoppedText()
{
    return QStringLiteral("The research run was stopped.");
}

void BridgeResearchRun::finish(const QString &failure)
{
    if (!m_active)
        return;
    m_active = false;
    ProcessingStateManager::setResearchRunActive(false);
    Q_EMIT ended(failure);
}
