/*
 * Moves a waiting list forward by time, not by measured work. Two repeating timers take turns: the
 * step timer runs up to the aspect step, hands over to the aspect timer, and in research takes
 * over again afterwards. Signals from the engine or the dashboard stop both, and research also
 * listens for two notifications, one that starts the steps and one that starts the verification.
 * Changes of position are announced through progressChanged, and readers then fetch the state
 * through the getters.
 */
#include "features/dashboard/ProcessingTimelineViewModel.h"

#include "features/dashboard/DashboardViewModel.h"
#include "platform/DelayScale.h"
#include "platform/NotificationCenter.h"
#include "services/infra/ConsoleLine.h"
#include "services/matching/LLMMatchingService.h"

ProcessingTimelineViewModel::ProcessingTimelineViewModel(const QStringList &steps, const QString &idPrefix, QObject *parent)
    : QObject(parent)
    , m_steps(steps)
    , m_items(ProcessingItems::allItems(steps, idPrefix))
{
    m_stepTimer.setInterval(DelayScale::scaledMs(tickMs));
    m_aspectTimer.setInterval(DelayScale::scaledMs(tickMs));
    connect(&m_stepTimer, &QTimer::timeout, this, &ProcessingTimelineViewModel::advanceStep);
    connect(&m_aspectTimer, &QTimer::timeout, this, &ProcessingTimelineViewModel::advanceAspect);
    // Also gives the aspect flags their length, one for each aspect; no timer is started here.
    resetProgress();
}

ProcessingTimelineViewModel *ProcessingTimelineViewModel::matching(LLMMatchingService *engine, QObject *parent)
{
    auto *made = new ProcessingTimelineViewModel(matchingSteps(), QString(), parent);
    if (engine) {
        // Using the new object as context drops the connection when it is destroyed, so the lambda
        // cannot run on a deleted view model. Without an engine the list simply runs its course.
        connect(engine, &LLMMatchingService::isRunningMatchingChanged, made, [made, engine] {
            if (!engine->isRunningMatching())
                made->stopTimers();
        });
    }
    return made;
}

ProcessingTimelineViewModel *ProcessingTimelineViewModel::research(DashboardViewModel *dashboard, QObject *parent)
{
    // The prefix keeps the ids of the two lists apart: "step2_step_0" here against "step_0" in the
    // matching list.
    auto *made = new ProcessingTimelineViewModel(researchSteps(), QStringLiteral("step2_"), parent);
    made->m_dashboard = dashboard;
    made->m_isResearch = true;
    connect(dashboard, &DashboardViewModel::step2IsResearchingChanged, made, [made](bool researching) {
        if (!researching)
            made->stopTimers();
    });
    NotificationCenter &center = NotificationCenter::shared();
    center.observe(QStringLiteral("LinkedInLoginConfirmed"), made, [made](const QVariantMap &) { made->onLoginConfirmed(); });
    center.observe(QStringLiteral("AutomationProgress"), made, [made](const QVariantMap &info) { made->onAutomationProgress(info); });
    return made;
}

const QStringList &ProcessingTimelineViewModel::matchingSteps()
{
    static const QStringList steps = {QStringLiteral("Parsing Company Profile & Funding Needs"),
                                      QStringLiteral("Cross-referencing investor's declared thesis"),
                                      QStringLiteral("Analyzing portfolio for competitive or synergistic overlaps"),
                                      QStringLiteral("Scanning social signals for recent activity"),
                                      QStringLiteral("Identifying ideal \"reason to connect\""),
                                      QStringLiteral("Creating the final reasoning and score")};
    return steps;
}

const QStringList &ProcessingTimelineViewModel::researchSteps()
{
    static const QStringList steps = {QStringLiteral("Checking that you are signed in to LinkedIn"),
                                      QStringLiteral("Gathering latest overall profile information"),
                                      QStringLiteral("Gathering latest professional experience and education"),
                                      QStringLiteral("Gathering latest posts"),
                                      QStringLiteral("Identifying ideal \"reason to connect\""),
                                      QStringLiteral("Creating the final reasoning and score"),
                                      QStringLiteral("Personalizing the connection request and outreach message")};
    return steps;
}

QList<ProcessingItem> ProcessingTimelineViewModel::visibleItems() const
{
    return ProcessingItems::visibleItems(m_items, m_currentStep, m_currentAspectIndex);
}

void ProcessingTimelineViewModel::resetProgress()
{
    m_currentStep = 0;
    m_currentAspectIndex = 0;
    m_aspectProgress = QList<bool>(ProcessingItems::reasonToConnectAspects().size(), false);
    m_loginConfirmed = false;
    m_redirectSignalReceived = false;
    Q_EMIT progressChanged();
}

// Each showing starts over. The timers stop before the reset, since an aspect timer left running
// would go on ticking while the list stands at step 0. Matching begins at once and, at 10 s a
// tick, reaches step 4 after 40 s and its last step after 110 s.
void ProcessingTimelineViewModel::appear()
{
    stopTimers();
    resetProgress();
    if (!isResearch())
        m_stepTimer.start();
}

void ProcessingTimelineViewModel::disappear()
{
    stopTimers();
}

void ProcessingTimelineViewModel::onLoginConfirmed()
{
    // Has to be set before startStepTimer, which does nothing without it. Step 0 is the login
    // line, so the list moves straight to step 1; the first tick then leads to step 2.
    m_loginConfirmed = true;
    m_currentStep = 1;
    Q_EMIT progressChanged();
    startStepTimer();
}

void ProcessingTimelineViewModel::startStepTimer()
{
    // One stage timer: a second confirmation restarts it rather than adding one.
    if (m_loginConfirmed)
        m_stepTimer.start();
}

void ProcessingTimelineViewModel::advanceStep()
{
    const int lastStep = static_cast<int>(m_steps.size()) - 1;
    if (m_currentStep < lastStep) {
        ++m_currentStep;
        // The step timer must rest while the aspects run, or it would carry the list past step 4
        // before they are finished. The signal follows the handover, so readers already find
        // aspect 0 selected.
        if (m_currentStep == ProcessingItems::aspectStep) {
            m_stepTimer.stop();
            startAspectTimer();
        }
        Q_EMIT progressChanged();
        return;
    }
    // Reached on each tick once the last step is showing. The step no longer changes, so no signal
    // is sent; research only repeats its console lines, and only after the redirect signal.
    if (isResearch() && m_redirectSignalReceived)
        logRedirectComplete();
}

// Writes console lines and nothing else: it neither switches the table nor ends the research. A
// dashboard that is gone takes the second branch.
void ProcessingTimelineViewModel::logRedirectComplete() const
{
    printConsoleLine(QStringLiteral("🎯 REDIRECT COMPLETE: Final step completed, redirecting to second table"));
    if (m_dashboard && m_dashboard->step2IsResearching())
        printConsoleLine(QStringLiteral("🎯 REDIRECT COMPLETE: Step 2 research completed - verification system will handle completion"));
    else
        printConsoleLine(QStringLiteral("🎯 REDIRECT COMPLETE: Step 3 connection requests - waiting for OUTREACH_ALL_COMPLETE signal"));
}

void ProcessingTimelineViewModel::startAspectTimer()
{
    // Only the index is reset here; the done flags were cleared by resetProgress.
    m_currentAspectIndex = 0;
    m_aspectTimer.start();
}

// One tick finishes the current aspect and selects the next: at index 0, flag 0 becomes true and
// the index 1. At index 6 of seven the list moves on to step 5 and the index stays at 6, with
// every flag set.
void ProcessingTimelineViewModel::advanceAspect()
{
    const int aspects = static_cast<int>(m_aspectProgress.size());
    if (m_currentAspectIndex < aspects)
        m_aspectProgress[m_currentAspectIndex] = true;
    if (m_currentAspectIndex >= aspects - 1) {
        m_aspectTimer.stop();
        m_currentStep = ProcessingItems::aspectStep + 1;
        // Research paces its last steps with a new stage timer; matching rests here.
        if (isResearch())
            m_stepTimer.start();
    } else {
        ++m_currentAspectIndex;
    }
    Q_EMIT progressChanged();
}

// Leaves step, index and flags as they are and sends no signal, so the list stays on the line it
// had reached until the next appear().
void ProcessingTimelineViewModel::stopTimers()
{
    m_stepTimer.stop();
    m_aspectTimer.stop();
}

void ProcessingTimelineViewModel::onAutomationProgress(const QVariantMap &info)
{
    const QVariant phase = info.value(QStringLiteral("phase"));
    // A missing phase yields an invalid QVariant, which fails the type test, so only a real string
    // with exactly this text goes further. The current step is not touched by the signal.
    if (phase.typeId() != QMetaType::QString || phase.toString() != QLatin1String("REDIRECT:INVESTOR_TABLE"))
        return;
    printConsoleLine(QStringLiteral("🎯 REDIRECT SIGNAL: Received REDIRECT:INVESTOR_TABLE - treating as hint to start verification"));
    m_redirectSignalReceived = true;
    startVerification();
}

void ProcessingTimelineViewModel::startVerification()
{
    // m_dashboard is set only for research and becomes null when the dashboard is destroyed; in
    // both cases there is nothing to verify.
    if (!m_dashboard)
        return;
    printConsoleLine(QStringLiteral("🔍 VERIFICATION: Starting research completion verification"));
    // The workflow runs one verification per research run; a repeated signal is its to ignore.
    m_dashboard->startPollingVerification();
}
