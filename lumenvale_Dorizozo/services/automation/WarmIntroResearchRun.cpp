/*
 * Runs the research through the bridge and decides how it ends by comparing the links asked for
 * with the links that failed. The bridge's callbacks either reach endWithFinalSignal or end the
 * run as failed, and both check first that their run is still the current one.
 */
#include "services/automation/WarmIntroResearchRun.h"

#include "services/automation/PythonBridgeService.h"
#include "services/failure/FailureWords.h"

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
    // The sets are reset before the bridge is called, so that failures of an earlier run cannot
    // count towards this one. Duplicate links collapse into one entry.
    m_links = QSet<QString>(links.cbegin(), links.cend());
    m_failedLinks.clear();
    // The callbacks may be called after this object is gone; the QPointer is then null and they do
    // nothing.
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
                self->end({RunEnd::Failed, self->failureSentence(QStringLiteral("The warm introduction research ended before it finished"))});
        });
    return true;
}

void WarmIntroResearchRun::noteFailedProfile(const QString &link, const Failure &)
{
    m_failedLinks.insert(link);
}

QString WarmIntroResearchRun::failureSentence(const QString &failed) const
{
    return FailureWords::say({.failed = failed, .retry = retryWords()},
                             lastFailure().value_or(Failure::because(Failure::Cause::ScriptFailed, QStringLiteral("the script ended without an error line"))));
}

// The contains call on a set is a subset test: links {A, B} with only A failed end as finished,
// with both failed as Failed. The empty check is needed because every set contains the empty set.
void WarmIntroResearchRun::endWithFinalSignal()
{
    // Every investor failed: instead of an empty summary the run says why.
    if (!m_links.isEmpty() && m_failedLinks.contains(m_links)) {
        end({RunEnd::Failed, failureSentence(QStringLiteral("No investor could be researched for warm introductions"))});
        return;
    }
    end({RunEnd::Finished, QString()});
}
