/*
 * Checks that counts are written with a comma between groups of three digits and followed by the
 * noun form that fits the number.
 */
#include "models/CountText.h"

#include <gtest/gtest.h>

namespace {

TEST(CountTextTest, GroupsTheDigitsAndFitsTheNounToTheNumber)
{
    struct Case
    {
        qint64 count;
        QString grouped;
        QString investors;
    };
    // 1 takes the singular while 0 takes the plural. 999 is the largest number without a comma,
    // and 1234567 has two.
    const Case cases[] = {
        {0, QStringLiteral("0"), QStringLiteral("0 investors")},
        {1, QStringLiteral("1"), QStringLiteral("1 investor")},
        {2, QStringLiteral("2"), QStringLiteral("2 investors")},
        {999, QStringLiteral("999"), QStringLiteral("999 investors")},
        {2000, QStringLiteral("2,000"), QStringLiteral("2,000 investors")},
        {1234567, QStringLiteral("1,234,567"), QStringLiteral("1,234,567 investors")},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(CountText::grouped(c.count), c.grouped) << c.count;
        EXPECT_EQ(CountText::of(c.count, QStringLiteral("investor"), QStringLiteral("investors")), c.investors) << c.count;
    }
}

} // namespace
