// The fit badge: colour, symbol and label change together at the band bounds, the ring's share
// is limited to 0..1, and without labels the badge is the bare ring.
#include "models/Palette.h"
#include "ui/InvestorScoreView.h"
#include "ui/ScoreBands.h"

#include <QLabel>

#include <gtest/gtest.h>

TEST(InvestorScoreViewTest, ColourSymbolAndLabelFollowTheSameBands)
{
    struct Case
    {
        qint64 score;
        const char *label;
        const char *symbol;
    };
    const Case cases[] = {
        {80, "Excellent", "star.fill"}, {79, "Good", "hand.thumbsup.fill"},  {65, "Good", "hand.thumbsup.fill"},
        {64, "Fair", "equal.circle.fill"}, {40, "Fair", "equal.circle.fill"}, {39, "Poor", "hand.thumbsdown.fill"},
        {20, "Poor", "hand.thumbsdown.fill"}, {19, "Very Poor", "xmark.circle.fill"}, {0, "Very Poor", "xmark.circle.fill"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.score);
        EXPECT_EQ(InvestorScoreView::bandLabel(c.score), QString::fromLatin1(c.label));
        EXPECT_EQ(InvestorScoreView::bandSymbol(c.score), QString::fromLatin1(c.symbol));
        EXPECT_EQ(InvestorScoreView::scoreColor(c.score), ScoreBands::badgeColor(c.score));
    }
    EXPECT_EQ(InvestorScoreView::scoreColor(70), QColor::fromRgbF(0.3f, 0.8f, 0.4f, 1.0f));
    EXPECT_EQ(InvestorScoreView::scoreColor(10), Palette::systemRed());
}

TEST(InvestorScoreViewTest, ArcIsLimitedAndOutOfRangeScoresTakeTheOuterBands)
{
    EXPECT_DOUBLE_EQ(InvestorScoreView::arcFraction(-5), 0.0);
    EXPECT_DOUBLE_EQ(InvestorScoreView::arcFraction(42), 0.42);
    EXPECT_DOUBLE_EQ(InvestorScoreView::arcFraction(120), 1.0);
    // The badge's bands are open: above 100 is the top band, below 0 the bottom one.
    struct Case
    {
        qint64 score;
        const char *label;
        const char *symbol;
        QColor colour;
    };
    const Case cases[] = {
        {120, "Excellent", "star.fill", Palette::systemGreen()},
        {101, "Excellent", "star.fill", Palette::systemGreen()},
        {-1, "Very Poor", "xmark.circle.fill", Palette::systemRed()},
        {-40, "Very Poor", "xmark.circle.fill", Palette::systemRed()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.score);
        EXPECT_EQ(InvestorScoreView::bandLabel(c.score), QString::fromLatin1(c.label));
        EXPECT_EQ(InvestorScoreView::bandSymbol(c.score), QString::fromLatin1(c.symbol));
        EXPECT_EQ(InvestorScoreView::scoreColor(c.score), c.colour);
    }
    InvestorScoreView labelled(120, true, true);
    const auto *band = labelled.findChild<QLabel *>(QStringLiteral("scoreBandLabel"));
    ASSERT_TRUE(band);
    EXPECT_EQ(band->text(), QStringLiteral("Excellent"));
}

TEST(InvestorScoreViewTest, LabelsShowTheBandAndTheVerdictIndependently)
{
    InvestorScoreView ringOnly(55, true, false);
    EXPECT_EQ(ringOnly.size(), QSize(70, 60));
    EXPECT_EQ(ringOnly.findChild<QLabel *>(QStringLiteral("scoreMatchLine")), nullptr);

    InvestorScoreView labelled(90, false, true);
    const auto *band = labelled.findChild<QLabel *>(QStringLiteral("scoreBandLabel"));
    const auto *match = labelled.findChild<QLabel *>(QStringLiteral("scoreMatchLine"));
    ASSERT_TRUE(band && match);
    EXPECT_EQ(band->text(), QStringLiteral("Excellent"));
    EXPECT_EQ(match->text(), QStringLiteral("Weak Match"));
}
