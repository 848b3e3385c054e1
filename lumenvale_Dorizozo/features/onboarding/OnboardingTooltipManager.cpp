/*
 * The shared manager is created on the first call and never deleted, so references to it stay
 * valid.
 */
#include "features/onboarding/OnboardingTooltipManager.h"

OnboardingTooltipManager &OnboardingTooltipManager::shared()
{
    static OnboardingTooltipManager *instance = new OnboardingTooltipManager;
    return *instance;
}

void OnboardingTooltipManager::startTooltipOnboarding()
{
}

void OnboardingTooltipManager::moveToNextStep()
{
}

void OnboardingTooltipManager::markProcessingComplete()
{
}
