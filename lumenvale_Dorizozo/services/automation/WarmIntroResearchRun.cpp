#include "services/automation/WarmIntroResearchRun.h"

#include "services/automation/PythonBridgeService.h"

WarmIntroResearchRun &WarmIntroResearchRun::of(PythonBridgeService &bridge)
{
    if (auto *run = bridge.findChild<WarmIntroResearchRun *>(QString(), Qt::FindDirectChildrenOnly))
        return *run;
    return *new WarmIntroResearchRun(bridge);
}

WarmIntroResearchRun::WarmIntroResearchRun(PythonBridgeService &bridge)
    : BoardAutomationRun(bridge, RunKind::WarmOutreach, QStringLiteral("LinkedIn_WarmIntro_Researcher"))
{
}

bool WarmIntroResearchRun::start(const QStringList &links, RunCenter &runs)
{
    const std::optional<int> generation = begin(links, runs);
    if (!generation)
        return false;
    m_links = QSet<QString>(links.cbegin(), links.cend());
    m_failedLinks.clear();
    m_lastProblem.clear();
    QPointer<WarmIntroResearchRun> self(this);
    bridge().runWarmIntroResearch(
        links, launchHandler(*generation),
        [self, generation = *generation] {
            if (self && self->isCurrent(generation))
                self->endWithFinalSignal();
        },
        // A stop must not be undone by the bridge's restart after the browser warning.
        cancelledCheck(*generation),
        [self, generation = *generation] {
            if (self && self->isCurrent(generation))
                self->end({RunEnd::Failed, self->lastError().isEmpty() ? QStringLiteral("Warm intro research ended") : self->lastError()});
        });
    return true;
}

void WarmIntroResearchRun::noteFailedProfile(const QString &link, const QString &problem)
{
    m_failedLinks.insert(link);
    m_lastProblem = problem;
}

void WarmIntroResearchRun::endWithFinalSignal()
{
    // Every investor failed: instead of an empty summary the run says why.
    if (!m_links.isEmpty() && m_failedLinks.contains(m_links)) {
        end({RunEnd::Failed, QStringLiteral("No investor could be researched for warm introductions: ") + m_lastProblem});
        return;
    }
    end({RunEnd::Finished, QString()});
}
