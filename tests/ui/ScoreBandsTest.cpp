#include "models/Palette.h"
#include "ui/ScoreBands.h"

#include <gtest/gtest.h>

namespace {

struct ScoreBandCase {
    qint64 score;
    const char *word;
    QColor detail;
    QColor badge;
};

TEST(ScoreBandsTest, BoundsAreInclusiveAndOutOfRangeScoresAreUnknown)
{
    const QColor lightGreen = QColor::fromRgbF(0.3f, 0.8f, 0.4f, 1.0f);
    const QColor fadedGreen = Palette::withOpacity(Palette::systemGreen(), 0.7);
    const ScoreBandCase cases[] = {
        {101, "Unknown", Palette::steelGray(), Palette::systemRed()},
        {100, "Excellent", Palette::systemGreen(), Palette::systemGreen()},
        {80, "Excellent", Palette::systemGreen(), Palette::systemGreen()},
        {79, "Good", fadedGreen, lightGreen},
        {65, "Good", fadedGreen, lightGreen},
        {64, "Fair", Palette::systemYellow(), Palette::systemYellow()},
        {40, "Fair", Palette::systemYellow(), Palette::systemYellow()},
        {39, "Poor", Palette::systemOrange(), Palette::systemOrange()},
        {20, "Poor", Palette::systemOrange(), Palette::systemOrange()},
        {19, "Very Poor", Palette::systemRed(), Palette::systemRed()},
        {0, "Very Poor", Palette::systemRed(), Palette::systemRed()},
        {-1, "Unknown", Palette::steelGray(), Palette::systemRed()},
    };
    for (const ScoreBandCase &c : cases) {
        SCOPED_TRACE(c.score);
        EXPECT_EQ(ScoreBands::ratingWord(c.score), QString::fromUtf8(c.word));
        EXPECT_EQ(ScoreBands::detailColor(c.score), c.detail);
        EXPECT_EQ(ScoreBands::badgeColor(c.score), c.badge);
    }
}

} // namespace
