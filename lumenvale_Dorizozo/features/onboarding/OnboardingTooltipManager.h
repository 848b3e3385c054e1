// The guided tour's shared state as the investor search reads it: the current step and whether
// its bubble shows. Until the tour itself is built it stays at step none, shows nothing and its
// moves leave it there.
#pragma once

#include <QObject>

class OnboardingTooltipManager : public QObject
{
    Q_OBJECT
public:
    enum class OnboardingStep { none, selectLocation, clickMatch, generatingMatch, addToLonglist, viewLonglist, runResearchAgent };
    Q_ENUM(OnboardingStep)

    static OnboardingTooltipManager &shared();

    OnboardingStep currentStep() const { return m_currentStep; }
    bool isTooltipVisible() const { return m_isTooltipVisible; }
    bool tooltipOnboardingStarted() const { return m_tooltipOnboardingStarted; }
    bool hasCompletedTooltipOnboarding() const { return m_hasCompletedTooltipOnboarding; }

    void startTooltipOnboarding();
    void moveToNextStep();
    void markProcessingComplete();

Q_SIGNALS:
    void stateChanged();

private:
    OnboardingTooltipManager() = default;

    OnboardingStep m_currentStep = OnboardingStep::none;
    bool m_isTooltipVisible = false;
    bool m_tooltipOnboardingStarted = false;
    bool m_hasCompletedTooltipOnboarding = false;
};
