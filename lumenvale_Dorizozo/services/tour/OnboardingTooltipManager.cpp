/*
 * Decides from one stored flag per user whether the tour is over, and holds the step and
 * visibility that the interface reads after stateChanged. Construction and a change of the stored
 * user id both run decideForCurrentUser(), which puts the step back to none. From there
 * startTooltipOnboarding() goes straight to viewLonglist, and moveToNextStep() stores the flag and
 * hides the tooltip again. Of the notifications observed, only InitialOnboardingCompleted can move
 * the step; the others log, restart a timer or record that processing is complete. The flags are
 * looked up under the user id stored at that moment, so the id has to be stored before the tour is
 * decided.
 */
#include "services/tour/OnboardingTooltipManager.h"

#include "platform/Defaults.h"
#include "platform/DelayScale.h"
#include "platform/NotificationCenter.h"
#include "services/auth/AuthService.h"
#include "services/infra/ConsoleLine.h"

#include <QMetaEnum>
#include <QTimer>

namespace {

const QString currentUserIdKey = QStringLiteral("CurrentUserId");

// Read afresh at each call, so keys and log lines follow an account switch at once. The callers
// take an empty text as no user.
QString storedUserId()
{
    return Defaults::standard().text(currentUserIdKey);
}

// The id as the log lines name the user: "anonymous" when none is stored at all.
QString userForLog()
{
    // An id stored as an empty text prints as nothing here, while tooltipKey() files it under
    // "anonymous".
    return Defaults::standard().contains(currentUserIdKey) ? storedUserId() : QStringLiteral("anonymous");
}

QString boolText(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

// Every enumerator but none. resetTooltipOnboarding() walks this list, so a step added to the enum
// needs a place here too or its flag survives a reset.
constexpr OnboardingTooltipManager::OnboardingStep tourSteps[] = {
    OnboardingTooltipManager::OnboardingStep::selectLocation, OnboardingTooltipManager::OnboardingStep::clickMatch,
    OnboardingTooltipManager::OnboardingStep::generatingMatch, OnboardingTooltipManager::OnboardingStep::addToLonglist,
    OnboardingTooltipManager::OnboardingStep::viewLonglist, OnboardingTooltipManager::OnboardingStep::runResearchAgent,
};

} // namespace

OnboardingTooltipManager &OnboardingTooltipManager::shared()
{
    static OnboardingTooltipManager *instance = [] {
        auto *manager = new OnboardingTooltipManager;
        // Queued, so the slot runs from the event loop after the code that emitted the signal has
        // moved on, not in the middle of its work. Only the instance made here gets this
        // connection; one constructed directly has to be told of a new user through
        // signedInUserChanged().
        QObject::connect(&AuthService::shared(), &AuthService::currentUserChanged, manager, &OnboardingTooltipManager::signedInUserChanged,
                         Qt::QueuedConnection);
        return manager;
    }();
    return *instance;
}

OnboardingTooltipManager::OnboardingTooltipManager(QObject *parent)
    : QObject(parent)
    , m_investorProcessedDebounce(new QTimer(this))
{
    // Starting a running timer begins its wait again, so a burst of InvestorProcessed ends in one
    // call. With the unscaled 1500 ms, notifications at 0, 1000 and 2000 ms lead to a single
    // timeout at about 3500 ms.
    m_investorProcessedDebounce->setSingleShot(true);
    connect(m_investorProcessedDebounce, &QTimer::timeout, this, &OnboardingTooltipManager::investorsProcessedSettled);
    printConsoleLine(QStringLiteral("\n=== Initializing OnboardingTooltipManager ==="));
    printConsoleLine(QStringLiteral("Current user ID: ") + (storedUserId().isEmpty() ? QStringLiteral("none") : storedUserId()));
    debugUserIdStatus();
    // Decided before subscribing, so that no notification handler meets a state that belongs to no
    // user yet.
    decideForCurrentUser();
    subscribe();
}

QString OnboardingTooltipManager::stepName(OnboardingStep step)
{
    // The enumerator's own name becomes part of the stored key, so renaming one leaves the flags
    // saved under the old name unread. A value outside the enum has no name and gives an empty
    // text.
    return QString::fromLatin1(QMetaEnum::fromType<OnboardingStep>().valueToKey(int(step)));
}

// For viewLonglist and the user id "42" the key is "Tooltip_viewLonglist_42". Without an id,
// everyone on this machine shares "Tooltip_viewLonglist_anonymous".
QString OnboardingTooltipManager::tooltipKey(OnboardingStep step)
{
    const QString userId = storedUserId();
    if (userId.isEmpty()) {
        printConsoleLine(QStringLiteral("⚠️ WARNING: No user ID found when getting tooltipKey for ") + stepName(step));
        return QStringLiteral("Tooltip_%1_anonymous").arg(stepName(step));
    }
    return QStringLiteral("Tooltip_%1_%2").arg(stepName(step), userId);
}

void OnboardingTooltipManager::decideForCurrentUser()
{
    // Remembered for signedInUserChanged(), which compares the next stored id with it.
    m_decidedForUserId = storedUserId();
    m_processingComplete = false;
    if (hasCompletedTooltipOnboarding()) {
        printConsoleLine(QStringLiteral("Tooltip onboarding already completed for current user"));
        m_tooltipOnboardingStarted = true;
    } else {
        printConsoleLine(QStringLiteral("Initializing tooltip onboarding for new user"));
        m_tooltipOnboardingStarted = false;
    }
    // Comes last because it emits stateChanged: listeners then find the other fields already
    // decided for the new user. The current view is left as it is.
    setStep(OnboardingStep::none, false);
}

void OnboardingTooltipManager::signedInUserChanged()
{
    // A repeated signal for "42" while the tooltip is visible leaves it on screen. A change from
    // "42" to an empty id counts as another user, and the tour is decided under the anonymous key.
    if (storedUserId() == m_decidedForUserId)
        return;
    decideForCurrentUser();
}

void OnboardingTooltipManager::subscribe()
{
    NotificationCenter &center = NotificationCenter::shared();
    center.observe(QStringLiteral("InitialOnboardingCompleted"), this, [this](const QVariantMap &) {
        printConsoleLine(QStringLiteral("Initial onboarding completed, preparing to start tooltip onboarding"));
        // With another view open the notification has no lasting effect: nothing records it, and
        // setCurrentView() does not start the tour.
        if (m_currentView == QStringLiteral("Investor Database"))
            startTooltipOnboarding();
    });
    center.observe(QStringLiteral("InvestorProcessed"), this, [this](const QVariantMap &) {
        m_investorProcessedDebounce->start(DelayScale::scaledMs(investorProcessedDebounceMs));
    });
    center.observe(QStringLiteral("AllInvestorsProcessed"), this, [this](const QVariantMap &) {
        printConsoleLine(QStringLiteral("Received AllInvestorsProcessed notification"));
        // Has the same effect as markProcessingComplete(). The mark stays until the tour is
        // decided again or reset.
        m_processingComplete = true;
        Q_EMIT stateChanged();
        printConsoleLine(QStringLiteral("Current user when processing AllInvestorsProcessed: ") + userForLog());
        printConsoleLine(QStringLiteral("AddToLonglist tooltip already shown - not scheduling display"));
    });
    center.observe(QStringLiteral("InvestorAddedToLonglist"), this, [](const QVariantMap &) {
        printConsoleLine(QStringLiteral("Investor added to longlist, checking tooltip status"));
        printConsoleLine(QStringLiteral("AddToLonglist tooltip already shown, not proceeding with notification"));
    });
    // Leaves the step alone. The fixed wording of the log holds because setStep() is only ever
    // given none or viewLonglist.
    center.observe(QStringLiteral("LocationFilterAppliedNotification"), this, [this](const QVariantMap &) {
        printConsoleLine(QStringLiteral("Received LocationFilterAppliedNotification"));
        printConsoleLine(QStringLiteral("Handling LocationFilterApplied. Current step: ") + stepName(m_currentStep));
        printConsoleLine(QStringLiteral("Current step is not .selectLocation (it's %1), not advancing tooltip based on location filter.").arg(stepName(m_currentStep)));
    });
}

// Writes to the log and changes no state.
void OnboardingTooltipManager::investorsProcessedSettled()
{
    printConsoleLine(QStringLiteral("Checking if we should show Add to Longlist tooltip"));
    printConsoleLine(QStringLiteral("Current step: %1, Processing complete: %2").arg(stepName(m_currentStep), boolText(m_processingComplete)));
    printConsoleLine(QStringLiteral("Current user ID: ") + userForLog());
    printConsoleLine(QStringLiteral("Not showing Add to Longlist tooltip - already shown for current user"));
}

bool OnboardingTooltipManager::hasShownTooltip(OnboardingStep step) const
{
    // Only the long-list step is still part of the tour; every other counts as shown.
    if (step != OnboardingStep::viewLonglist)
        return true;
    const bool shown = Defaults::standard().flag(tooltipKey(step));
    printConsoleLine(QStringLiteral("Checking if tooltip %1 has been shown for user %2: %3").arg(stepName(step), userForLog(), boolText(shown)));
    return shown;
}

// The viewLonglist flag alone settles this. A flag stored for another step, such as
// runResearchAgent, does not complete the tour.
bool OnboardingTooltipManager::hasCompletedTooltipOnboarding() const
{
    const bool completed = hasShownTooltip(OnboardingStep::viewLonglist);
    printConsoleLine(QStringLiteral("Checking if tooltip onboarding completed for user %1: %2").arg(userForLog(), boolText(completed)));
    return completed;
}

void OnboardingTooltipManager::markTooltipShown(OnboardingStep step)
{
    Defaults::standard().setFlag(tooltipKey(step), true);
    printConsoleLine(QStringLiteral("✅ Marked tooltip %1 as shown for user %2").arg(stepName(step), userForLog()));
}

// The one place that assigns the step after construction. Both fields are set before the signal,
// so a listener never sees the new step with the old visibility. The signal goes out even when
// neither value changed.
void OnboardingTooltipManager::setStep(OnboardingStep step, bool visible)
{
    m_currentStep = step;
    m_isTooltipVisible = visible;
    Q_EMIT stateChanged();
}

void OnboardingTooltipManager::startTooltipOnboarding()
{
    const bool completed = hasCompletedTooltipOnboarding();
    printConsoleLine(QStringLiteral("\n=== Starting clickMatch tooltip ==="));
    printConsoleLine(QStringLiteral("Has completed onboarding: ") + boolText(completed));
    printConsoleLine(QStringLiteral("Current step: ") + stepName(m_currentStep));
    printConsoleLine(QStringLiteral("Current view: ") + m_currentView);
    // Once moveToNextStep() has stored the flag, further calls end here, until
    // resetTooltipOnboarding() removes it.
    if (completed) {
        printConsoleLine(QStringLiteral("Not starting onboarding - already completed for current user"));
        return;
    }
    printConsoleLine(QStringLiteral("Not showing clickMatch tooltip - already shown for current user"));
    setStep(OnboardingStep::viewLonglist, true);
    printConsoleLine(QStringLiteral("Skipping to viewLonglist tooltip"));
}

void OnboardingTooltipManager::setCurrentView(const QString &name)
{
    const bool completed = hasCompletedTooltipOnboarding();
    printConsoleLine(QStringLiteral("\n=== Setting current view to: %1 ===").arg(name));
    printConsoleLine(QStringLiteral("Current step: ") + stepName(m_currentStep));
    printConsoleLine(QStringLiteral("Tooltip onboarding started: ") + boolText(m_tooltipOnboardingStarted));
    printConsoleLine(QStringLiteral("Tooltip onboarding completed: ") + boolText(completed));
    // The name is stored before the signal so that listeners read the new view. Opening the long
    // list does not end the tour by itself: the step stays at viewLonglist until moveToNextStep()
    // is called.
    m_currentView = name;
    Q_EMIT stateChanged();
    if (name == QStringLiteral("My Investor Longlist")) {
        printConsoleLine(QStringLiteral("Not showing runResearchAgent tooltip - conditions not met or already shown."));
        printConsoleLine(QStringLiteral("Current step: ") + stepName(m_currentStep));
        printConsoleLine(QStringLiteral("Tooltip onboarding completed: ") + boolText(completed));
        printConsoleLine(QStringLiteral("Has shown runResearchAgent: true"));
    }
}

void OnboardingTooltipManager::moveToNextStep()
{
    printConsoleLine(QStringLiteral("Moving from step %1 to next step").arg(stepName(m_currentStep)));
    // Only a step that was current gets its flag. Called at none, this stores nothing, so a tour
    // that has not been shown yet can still start later.
    if (m_currentStep == OnboardingStep::viewLonglist) {
        // Stored before setStep() emits, so a listener that asks hasCompletedTooltipOnboarding()
        // already gets true.
        markTooltipShown(OnboardingStep::viewLonglist);
        printConsoleLine(QStringLiteral("Marked tooltip viewLonglist as shown"));
        printConsoleLine(QStringLiteral("Skipping runResearchAgent step - already shown"));
    } else {
        printConsoleLine(QStringLiteral("Skipping all steps from none - already shown"));
    }
    setStep(OnboardingStep::none, false);
}

void OnboardingTooltipManager::markProcessingComplete()
{
    printConsoleLine(QStringLiteral("markProcessingComplete called, current step: ") + stepName(m_currentStep));
    m_processingComplete = true;
    Q_EMIT stateChanged();
}

void OnboardingTooltipManager::markTooltipAsShown(OnboardingStep step)
{
    markTooltipShown(step);
    printConsoleLine(QStringLiteral("Manually marking tooltip %1 as shown for user %2").arg(stepName(step), userForLog()));
    // Hides the tooltip whichever step was passed, but the current step stays, except for
    // runResearchAgent, which also goes back to none and emits a second time. After viewLonglist
    // the state is therefore that step, hidden, with the tour completed.
    m_isTooltipVisible = false;
    Q_EMIT stateChanged();
    if (step == OnboardingStep::runResearchAgent) {
        printConsoleLine(QStringLiteral("runResearchAgent tooltip marked as shown and hidden"));
        setStep(OnboardingStep::none, false);
    }
}

void OnboardingTooltipManager::resetTooltipOnboarding()
{
    printConsoleLine(QStringLiteral("Resetting tooltip onboarding state"));
    // The state in memory is cleared before the id is checked, so this part happens without a user
    // too; in that case the stored flags are left untouched. The tour does not start again by
    // itself: startTooltipOnboarding() has to be called.
    m_processingComplete = false;
    m_tooltipOnboardingStarted = false;
    setStep(OnboardingStep::none, false);
    const QString userId = storedUserId();
    if (userId.isEmpty()) {
        printConsoleLine(QStringLiteral("⚠️ WARNING: No user ID found when resetting onboarding"));
        return;
    }
    printConsoleLine(QStringLiteral("Removing tooltip flags for user ID: ") + userId);
    for (OnboardingStep step : tourSteps)
        Defaults::standard().remove(tooltipKey(step));
}

// Only reports. The USER_ID variable is compared with the stored id for the log and plays no part
// in the tooltip keys.
void OnboardingTooltipManager::debugUserIdStatus() const
{
    // Asked apart from the text, so that the log can tell a missing key from an id stored empty.
    const bool stored = Defaults::standard().contains(currentUserIdKey);
    const QString userId = storedUserId();
    printConsoleLine(QStringLiteral("\n=== DEBUG: User ID Status ==="));
    printConsoleLine(QStringLiteral("CurrentUserId from UserDefaults: ") + (stored ? userId : QStringLiteral("NOT SET")));
    if (!userId.isEmpty()) {
        printConsoleLine(QStringLiteral("✅ User ID is properly set: ") + userId);
    } else {
        printConsoleLine(QStringLiteral("❌ WARNING: User ID is missing or empty"));
        printConsoleLine(QStringLiteral("This will cause tooltips to use the anonymous key, potentially showing tooltips multiple times"));
        printConsoleLine(QStringLiteral("Ensure AuthService is properly setting CurrentUserId in UserDefaults on login"));
    }
    const QByteArray environmentId = qgetenv("USER_ID");
    printConsoleLine(QStringLiteral("USER_ID from environment: ") + (environmentId.isNull() ? QStringLiteral("NOT SET") : QString::fromUtf8(environmentId)));
    if (!userId.isEmpty() && !environmentId.isNull() && QString::fromUtf8(environmentId) != userId)
        printConsoleLine(QStringLiteral("⚠️ WARNING: User ID mismatch between UserDefaults and environment variable"));
    printConsoleLine(QStringLiteral("================================\n"));
}
