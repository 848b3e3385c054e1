// The one rule every form reads typed numbers by: the forms founders write amounts in, read to
// the value meant, and the texts refused in words rather than read as another number.
#include "models/TypedNumber.h"

#include <QList>

#include <gtest/gtest.h>

namespace {

// One typed text and the outcome expected of it. Both tests below use it, though the counts test
// leaves out refusalStart because all its refusals share one message.
struct Reading
{
    QString typed;
    std::optional<qint64> value; // nothing: refused
    // Only the start of the message is compared, so a case may stop before the advice that
    // follows.
    QString refusalStart = {};
};

TEST(TypedNumberTest, AmountsReadAsFoundersWriteThemOrAreRefusedInWords)
{
    // A lone point before three digits and a unit is refused, since "2.500k" could be 2,500 or
    // 2,500,000. Anything that settles the meaning is accepted: two digits in "2.50k", four digits
    // ahead of the point in "1234.500k", or a repeated point in "2.500.000k". A lone comma before
    // three digits counts as grouping, so "$1,500K" is 1,500,000. Spaces must group in threes,
    // which "25 00" does not. "2.5555555M" comes to 2,555,555.5 and is refused as not whole. The
    // upper limit lies below what qint64 holds: "5000000B" is 5,000,000,000,000,000 and already
    // too large.
    const QList<Reading> cases{
        {QStringLiteral("$2.5M"), 2'500'000},
        {QStringLiteral("2,500,000"), 2'500'000},
        {QStringLiteral("2.5 million"), 2'500'000},
        {QStringLiteral("€500k"), 500'000},
        {QStringLiteral("5.000.000"), 5'000'000},
        {QStringLiteral("5000000"), 5'000'000},
        {QStringLiteral("2 500 000"), 2'500'000},
        {QStringLiteral("2,5 Mio"), 2'500'000},
        {QStringLiteral("1.25m USD"), 1'250'000},
        {QStringLiteral("750 thousand euros"), 750'000},
        {QStringLiteral("£1bn"), 1'000'000'000},
        {QStringLiteral("2.500.000,00"), 2'500'000},
        {QStringLiteral("2,500"), 2'500},
        {QStringLiteral("$1,500K"), 1'500'000},
        {QStringLiteral("1,500k"), 1'500'000},
        {QStringLiteral("1,000 thousand"), 1'000'000},
        {QStringLiteral("$2,500M"), 2'500'000'000},
        {QStringLiteral("1 500k"), 1'500'000},
        {QStringLiteral("1'500'000"), 1'500'000},
        {QStringLiteral("2,5k"), 2'500},
        {QStringLiteral("2.50k"), 2'500},
        {QStringLiteral("1.500,5k"), 1'500'500},
        {QStringLiteral("1,500.5k"), 1'500'500},
        {QStringLiteral("2.500.000k"), 2'500'000'000},
        {QStringLiteral("1234.500k"), 1'234'500},
        {QStringLiteral("2.500k"), std::nullopt, QStringLiteral("“2.500k” can be read as 2,500 or as 2,500,000. Write the amount you mean in full")},
        {QStringLiteral("$1.250M"), std::nullopt, QStringLiteral("“$1.250M” can be read as 1,250,000 or as 1,250,000,000.")},
        {QStringLiteral("1,500.000"), std::nullopt, QStringLiteral("“1,500.000” can be read as 1,500 or as 1,500,000. Write the amount you mean in full")},
        {QStringLiteral("1.500,000"), std::nullopt, QStringLiteral("“1.500,000” can be read as 1,500 or as 1,500,000.")},
        {QStringLiteral("2.500.000,000"), std::nullopt, QStringLiteral("“2.500.000,000” can be read as 2,500,000 or as 2,500,000,000.")},
        {QStringLiteral("1,500.000k"), std::nullopt, QStringLiteral("“1,500.000k” can be read as 1,500,000 or as 1,500,000,000.")},
        {QStringLiteral("25 00"), std::nullopt, QStringLiteral("“25 00” is not an amount.")},
        {QStringLiteral("2 50 000"), std::nullopt, QStringLiteral("“2 50 000” is not an amount.")},
        {QStringLiteral("2,5 00k"), std::nullopt, QStringLiteral("“2,5 00k” is not an amount.")},
        {QStringLiteral("2.5"), std::nullopt, QStringLiteral("Write a whole amount")},
        {QStringLiteral("2.5555555M"), std::nullopt, QStringLiteral("Write a whole amount")},
        {QStringLiteral("five million"), std::nullopt, QStringLiteral("“five million” is not an amount.")},
        {QStringLiteral("2.5 mill"), std::nullopt, QStringLiteral("“2.5 mill” is not an amount.")},
        {QStringLiteral("5.000.0001"), std::nullopt, QStringLiteral("“5.000.0001” is not an amount.")},
        {QStringLiteral("1,2,3"), std::nullopt, QStringLiteral("“1,2,3” is not an amount.")},
        {QStringLiteral("-5M"), std::nullopt, QStringLiteral("The amount must be more than 0.")},
        {QStringLiteral("0"), std::nullopt, QStringLiteral("The amount must be more than 0.")},
        {QStringLiteral("99999999999999999"), std::nullopt, QStringLiteral("That amount is too large.")},
        {QStringLiteral("5000000B"), std::nullopt, QStringLiteral("That amount is too large.")},
    };
    for (const Reading &reading : cases) {
        // Names the typed text in each failure, since all cases run through the same three checks.
        SCOPED_TRACE(reading.typed.toStdString());
        const TypedNumber read = TypedNumber::amount(reading.typed);
        EXPECT_EQ(read.value, reading.value);
        // For text that is not blank, there is either a value or a refusal, never both and never
        // neither.
        EXPECT_EQ(read.isRefused(), !reading.value);
        EXPECT_TRUE(read.refusal.startsWith(reading.refusalStart)) << read.refusal.toStdString();
    }
    // Blank text is the third outcome, with neither value nor refusal. A form must therefore ask
    // isRefused() and not take a missing value for an error.
    const TypedNumber empty = TypedNumber::amount(QStringLiteral("  "));
    EXPECT_FALSE(empty.value || empty.isRefused()) << "an amount may be left empty";
    EXPECT_EQ(TypedNumber::amountText(2'500'000), QStringLiteral("2.500.000"));
    EXPECT_EQ(TypedNumber::amountText(999), QStringLiteral("999"));
    // The text written is "1.234.567"; its repeated point can only be grouping, so reading it back
    // is not ambiguous.
    EXPECT_EQ(TypedNumber::amount(TypedNumber::amountText(1'234'567)).value, 1'234'567) << "the stored form reads as itself";
}

TEST(TypedNumberTest, CountsAreWholeNumbersOfAtLeastTheirMinimum)
{
    // Counts take a plus sign, leading zeros and groups of three, but no units and no fractions,
    // so "1k" is refused. "1,0000" fails for its group of four digits. The 25-digit text is beyond
    // qint64 and has to be refused, not wrapped round to some other number.
    const QList<Reading> cases{
        {QStringLiteral("50"), 50},
        {QStringLiteral("+30"), 30},
        {QStringLiteral("1,000"), 1'000},
        {QStringLiteral(" 1 000 "), 1'000},
        {QStringLiteral("1 000 000"), 1'000'000},
        {QStringLiteral("25 00"), std::nullopt},
        {QStringLiteral("1,0000"), std::nullopt},
        {QStringLiteral("007"), 7},
        {QStringLiteral("0"), std::nullopt},
        {QStringLiteral("-3"), std::nullopt},
        {QStringLiteral("2.5"), std::nullopt},
        {QStringLiteral("1k"), std::nullopt},
        {QStringLiteral("lots"), std::nullopt},
        {QString(), std::nullopt},
        {QStringLiteral("1234567890123456789012345"), std::nullopt},
    };
    for (const Reading &reading : cases) {
        SCOPED_TRACE(reading.typed.toStdString());
        // The minimum comes from the caller and is quoted in the refusal. Empty text is refused
        // here, whereas an amount may be left blank.
        const TypedNumber read = TypedNumber::count(reading.typed, 1);
        EXPECT_EQ(read.value, reading.value);
        EXPECT_EQ(read.refusal, reading.value ? QString() : QStringLiteral("Write a whole number of at least 1."));
    }
    // The minimum is inclusive: 0 passes once the caller allows it.
    EXPECT_EQ(TypedNumber::count(QStringLiteral("0"), 0).value, 0);
}

} // namespace
