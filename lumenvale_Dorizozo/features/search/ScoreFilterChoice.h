// The fit-score popover's choice: how to sort by fit score and an optional threshold in whole
// percent, read from the model when the popover opens and handed over on Apply.
#pragma once

#include "features/search/ExploreInvestorsViewModel.h"

struct ScoreFilterChoice
{
    static constexpr double defaultThresholdPercent = 65.0;

    ExploreInvestorsViewModel::ScoreSortOrder sortOrder = ExploreInvestorsViewModel::ScoreSortOrder::None;
    ExploreInvestorsViewModel::ScoreFilterMode filterMode = ExploreInvestorsViewModel::ScoreFilterMode::None;
    double thresholdPercent = defaultThresholdPercent;
    bool isThresholdActive = false;

    // The model's stored choice; 65 % when it holds no threshold.
    static ScoreFilterChoice fromModel(const ExploreInvestorsViewModel &model);
    // Apply needs a sort order.
    bool canApply() const { return sortOrder != ExploreInvestorsViewModel::ScoreSortOrder::None; }
    // Stores the choice in the model (the threshold as a fraction, or none while the switch is
    // off) and starts the score-sorted load after the current action has returned.
    void applyTo(ExploreInvestorsViewModel &model) const;

    // The score header's badge: one for an order, one for a threshold with a comparison.
    static int activeFilterCount(const ExploreInvestorsViewModel &model);
};
