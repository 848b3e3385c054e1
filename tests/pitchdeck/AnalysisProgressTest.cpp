// The review's progress list: its window of four rows and how engine reports move it.
#include "features/pitchdeck/PitchDeckAnalysisProgressView.h"
#include "features/pitchdeck/PitchDeckAnalysisProgressViewModel.h"

#include <gtest/gtest.h>

namespace {

QStringList progressWindowIds(int itemCount, int currentIndex)
{
    QList<PitchDeckAnalysisItem> items;
    for (int n = 1; n <= itemCount; ++n)
        items.append(PitchDeckAnalysisItem::forSlide(n, QStringLiteral("cover")));
    QStringList ids;
    for (const PitchDeckAnalysisItem &item : AnalysisProgressWindow::visibleItems(items, currentIndex))
        ids.append(item.id);
    return ids;
}

} // namespace

TEST(AnalysisProgressTest, TheWindowShowsOneRowAboveAndUpToTwoBelowAndNothingPastTheEnd)
{
    struct Case
    {
        int count;
        int index;
        QStringList ids;
    };
    const QList<Case> cases{
        {10, 0, {"slide_1", "slide_2", "slide_3", "slide_4"}}, {10, 1, {"slide_1", "slide_2", "slide_3", "slide_4"}},
        {10, 5, {"slide_5", "slide_6", "slide_7", "slide_8"}}, {10, 9, {"slide_9", "slide_10"}},
        {10, 12, {}},                                          {3, 3, {"slide_3"}},
        {3, 4, {}},                                            {0, 0, {}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(progressWindowIds(c.count, c.index), c.ids) << c.count << " items at " << c.index;
}

TEST(AnalysisProgressTest, AnAnalyzingReportCompletesTheSlidesBeforeItAndOtherReportsSetOneRow)
{
    PitchDeckAnalysisProgressViewModel model;
    model.begin({"cover", "problem", "", "team", "ask"});
    EXPECT_EQ(model.analysisItems().at(2).title, "Analyzing  slide");
    model.applyProgress(5, AnalysisItemState::completed);
    model.applyProgress(2, AnalysisItemState::error);
    model.applyProgress(3, AnalysisItemState::analyzing);
    EXPECT_EQ(model.stateOf("slide_1"), AnalysisItemState::completed);
    EXPECT_EQ(model.stateOf("slide_2"), AnalysisItemState::completed);
    EXPECT_EQ(model.stateOf("slide_3"), AnalysisItemState::analyzing);
    EXPECT_EQ(model.stateOf("slide_4"), AnalysisItemState::pending);
    EXPECT_EQ(model.stateOf("slide_5"), AnalysisItemState::completed);
    EXPECT_EQ(model.currentItemIndex(), 2);
    model.applyProgress(4, AnalysisProgressWindow::stateOfStatus(QVariant(7)));
    EXPECT_EQ(model.stateOf("slide_4"), AnalysisItemState::pending);
    EXPECT_EQ(model.currentItemIndex(), 3);
    EXPECT_EQ(AnalysisProgressWindow::stateOfStatus(QStringLiteral("error")), AnalysisItemState::error);

    model.markCompleted();
    EXPECT_EQ(PitchDeckAnalysisProgressView::statusText(model), "Analysis completed! Preparing results...");
    model.markFailed("offline");
    EXPECT_EQ(PitchDeckAnalysisProgressView::statusText(model), "Analysis failed: offline");
}
