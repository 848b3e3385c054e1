#include "services/automation/WarmIntroResearchRun.h"

#include "platform/NotificationCenter.h"
#include "platform/ProcessRegistry.h"
#include "services/automation/PythonBridgeService.h"
#include "services/runs/ProcessingStateManager.h"

#include <QProcess>

namespace {

const QString researchScript = QStringLiteral("LinkedIn_WarmIntro_Researcher");

} // namespace

WarmIntroResearchRun &WarmIntroResearchRun::of(PythonBridgeService &bridge)
{
    if (auto *run = bridge.findChild<WarmIntroResearchRun *>(QString(), Qt::FindDirectChildrenOnly))
        return *run;
    return *new WarmIntroResearchRun(bridge);
}

WarmIntroResearchRun::WarmIntroResearchRun(PythonBridgeService &bridge)
    : QObject(&bridge)
    , m_bridge(bridge)
{
    NotificationCenter::shared().observe(PythonBridgeService::AutomationProgress, this,
                                         [this](const QVariantMap &info) { handleErrorLine(info); });
}

void WarmIntroResearchRun::start(const QStringList &links, ProcessingStateManager *progress)
{
    const int generation = ++m_generation;
    m_state = State::Running;
    m_progress = progress;
    m_process = nullptr;
    m_lastError.clear();
    m_lastProblem.clear();
    m_links = QSet<QString>(links.cbegin(), links.cend());
    m_failedLinks.clear();
    m_failureMessage.clear();
    QPointer<WarmIntroResearchRun> self(this);
    m_bridge.runWarmIntroResearch(
        links,
        [self, generation](const AutomationResult &result, QProcess *process) {
            if (self)
                self->handleLaunch(generation, result.succeeded, result.error.description, process);
            else if (process)
                ProcessRegistry::stop(process);
        },
        [self, generation] {
            if (self && generation == self->m_generation && self->isRunning())
                self->endWithFinalSignal();
        },
        // A stop must not be undone by the bridge's restart after the browser warning.
        [self, generation] { return !self || generation != self->m_generation || !self->isRunning(); },
        [self, generation] {
            if (self && generation == self->m_generation && self->isRunning())
                self->end(State::Failed, self->m_lastError.isEmpty() ? QStringLiteral("Warm intro research ended") : self->m_lastError);
        });
}

void WarmIntroResearchRun::handleLaunch(int generation, bool succeeded, const QString &error, QProcess *process)
{
    if (generation != m_generation || !isRunning()) {
        // Stopped before the child came up: it ends at once.
        if (process)
            ProcessRegistry::stop(process);
        return;
    }
    if (!succeeded) {
        end(State::Failed, QStringLiteral("Error starting process: ") + error);
        return;
    }
    // Each child of the run, the one after a browser restart too, is the one Stop ends.
    m_process = process;
}

void WarmIntroResearchRun::handleErrorLine(const QVariantMap &info)
{
    if (!isRunning() || info.value(PythonBridgeService::ScriptKey).toString() != researchScript)
        return;
    if (info.value(QStringLiteral("phase")).toString() != u"ERROR")
        return;
    const QVariant message = info.value(QStringLiteral("message"));
    m_lastError = message.typeId() == QMetaType::QString ? QStringLiteral("Error: %1").arg(message.toString())
                                                         : QStringLiteral("An unknown error occurred.");
    const QVariant url = info.value(QStringLiteral("url"));
    if (url.typeId() == QMetaType::QString && message.typeId() == QMetaType::QString) {
        m_failedLinks.insert(url.toString());
        m_lastProblem = message.toString();
    }
}

void WarmIntroResearchRun::endWithFinalSignal()
{
    // Every investor failed: instead of an empty summary the run says why.
    if (!m_links.isEmpty() && m_failedLinks.contains(m_links)) {
        end(State::Failed, QStringLiteral("No investor could be researched for warm introductions: ") + m_lastProblem);
        return;
    }
    end(State::Completed, QString());
}

void WarmIntroResearchRun::stop()
{
    if (!isRunning())
        return;
    ++m_generation;
    m_state = State::Idle;
    if (m_process)
        ProcessRegistry::stop(m_process);
    m_process = nullptr;
}

void WarmIntroResearchRun::acknowledgeEnd()
{
    if (isRunning())
        return;
    m_state = State::Idle;
    m_failureMessage.clear();
}

void WarmIntroResearchRun::end(State state, const QString &message)
{
    m_state = state;
    m_failureMessage = message;
    m_process = nullptr;
    if (state == State::Completed)
        Q_EMIT completed();
    else
        Q_EMIT failed(message);
    // Nobody took the end: nothing of the board runs any more, so its progress goes to rest;
    // the end itself waits for the screen.
    if (m_state != State::Idle && m_progress)
        m_progress->reset();
}
