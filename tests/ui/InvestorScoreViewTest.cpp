// The fit badge: colour, symbol and label change together at the band bounds, the ring's share
// is limited to 0..1, an out-of-range score is drawn held to 0-100 with a verdict that agrees
// with its band, and without labels the badge is the bare ring.
#include "models/Palette.h"
#include "ui/InvestorScoreView.h"
#include "ui/ScoreBands.h"

#include <QImage>
#include <QLabel>
#include <QPainter>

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
}

// A score outside 0-100 is a fault of the stored data: the badge draws the nearest whole percent,
// and its band chip and verdict line read that same score, so they never contradict each other.
TEST(InvestorScoreViewTest, TheNumberBandAndVerdictComeFromOneClampedScore)
{
    struct Case
    {
        qint64 score;
        qint64 drawn;
        const char *band;
        const char *verdict;
    };
    const Case cases[] = {
        {120, 100, "Excellent", "Strong Match"}, {90, 90, "Excellent", "Strong Match"}, {65, 65, "Good", "Strong Match"},
        {64, 64, "Fair", "Weak Match"},          {0, 0, "Very Poor", "Weak Match"},     {-7, 0, "Very Poor", "Weak Match"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.score);
        InvestorScoreView labelled(c.score, true);
        EXPECT_EQ(labelled.score(), c.drawn);
        const auto *band = labelled.findChild<QLabel *>(QStringLiteral("scoreBandLabel"));
        const auto *match = labelled.findChild<QLabel *>(QStringLiteral("scoreMatchLine"));
        ASSERT_TRUE(band && match);
        EXPECT_EQ(band->text(), QString::fromLatin1(c.band));
        EXPECT_EQ(match->text(), QString::fromLatin1(c.verdict));
    }

    // The painted badge of a table row: 120 draws exactly what 100 draws.
    const auto painted = [](qint64 score) {
        QImage canvas(260, 60, QImage::Format_ARGB32_Premultiplied);
        canvas.fill(Qt::white);
        QPainter painter(&canvas);
        InvestorScoreView::paint(painter, QRectF(0, 0, 260, 60), score, true, QFont());
        return canvas;
    };
    EXPECT_EQ(painted(120), painted(100));
    EXPECT_NE(painted(99), painted(100));
}

TEST(InvestorScoreViewTest, WithoutLabelsTheBadgeIsTheBareRing)
{
    InvestorScoreView ringOnly(55, false);
    EXPECT_EQ(ringOnly.size(), QSize(70, 60));
    EXPECT_EQ(ringOnly.findChild<QLabel *>(QStringLiteral("scoreMatchLine")), nullptr);
}
