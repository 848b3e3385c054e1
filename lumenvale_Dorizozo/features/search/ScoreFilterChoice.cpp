/*
 * Carries the sort and threshold between the view model, which holds a fraction, and the popover,
 * which works in percent: 0.65 there is 65.0 here.
 */
#include "features/search/ScoreFilterChoice.h"

#include <QPointer>
#include <QTimer>

ScoreFilterChoice ScoreFilterChoice::fromModel(const ExploreInvestorsViewModel &model)
{
    ScoreFilterChoice choice;
    choice.sortOrder = model.scoreSortOrder();
    choice.filterMode = model.scoreFilterMode();
    choice.isThresholdActive = model.scoreFilterThreshold().has_value();
    if (choice.isThresholdActive)
        choice.thresholdPercent = *model.scoreFilterThreshold() * 100.0;
    return choice;
}

void ScoreFilterChoice::applyTo(ExploreInvestorsViewModel &model) const
{
    if (isThresholdActive)
        model.setScoreSort(sortOrder, filterMode, thresholdPercent / 100.0);
    else
        model.setScoreSort(sortOrder, ExploreInvestorsViewModel::ScoreFilterMode::None, std::nullopt);
    // Passing the model as context drops the pending call if the model is destroyed before the
    // event loop runs it.
    QTimer::singleShot(0, &model, [target = &model] { target->prepareAndLoadScoreSortedInvestors(); });
}

// Descending with a threshold of 0.65 and GreaterThan gives 2; without a comparison the threshold
// adds nothing.
int ScoreFilterChoice::activeFilterCount(const ExploreInvestorsViewModel &model)
{
    return (model.scoreSortOrder() != ExploreInvestorsViewModel::ScoreSortOrder::None ? 1 : 0)
        + (model.scoreFilterThreshold() && model.scoreFilterMode() != ExploreInvestorsViewModel::ScoreFilterMode::None ? 1 : 0);
}
