// The file chooser that picks a pitch-deck PDF for the onboarding model.
#pragma once

#include "features/onboarding/OnboardingViewModel.h"

class QWidget;

namespace PitchDeckChooser {

OnboardingViewModel::FileChooser dialog(QWidget *parent);

} // namespace PitchDeckChooser
