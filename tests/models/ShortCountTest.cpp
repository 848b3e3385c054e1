/*
 * Pins the rounding of short counts to the nearest unit, and the step to the next unit where
 * rounding would reach a thousand: 999,499 stays "999K", but 999,600 becomes "1M" and not "1000K".
 */
#include "models/ShortCount.h"

#include <gtest/gtest.h>

namespace {

TEST(ShortCountTest, RoundsToTheNearestUnitWithoutShowingAThousandOfOne)
{
    const QList<std::pair<qint64, QString>> cases{
        {0, QStringLiteral("0")},          {999, QStringLiteral("999")},    {1000, QStringLiteral("1K")},
        {1499, QStringLiteral("1K")},      {2000, QStringLiteral("2K")},    {41235, QStringLiteral("41K")},
        {41500, QStringLiteral("42K")},    {999499, QStringLiteral("999K")}, {999600, QStringLiteral("1M")},
        {3400000, QStringLiteral("3M")},
    };
    for (const auto &[count, expected] : cases)
        EXPECT_EQ(ShortCount::text(count), expected) << count;
}

} // namespace
