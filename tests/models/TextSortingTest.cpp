#include "models/TextSorting.h"

#include <gtest/gtest.h>

namespace {

TEST(SortStrings, AsciiIsByteOrder)
{
    QStringList texts{"mHealth", "Agriculture", "iOS", "AgTech", "3D Printing", "GPS", "Geospatial", "Go", "Good", "eSports", "macOS"};
    TextSorting::sortStrings(texts);
    EXPECT_EQ(texts, (QStringList{"3D Printing", "AgTech", "Agriculture", "GPS", "Geospatial", "Go", "Good", "eSports",
                                  "iOS", "mHealth", "macOS"}));
}

TEST(SortStrings, CanonicallyEquivalentTextsSortAlike)
{
    const QString composed = QString::fromUtf8("Caf\u00e9 B");
    const QString decomposed = QString::fromUtf8("Cafe\u0301 A");
    QStringList texts{composed, QStringLiteral("Cafz"), decomposed};
    TextSorting::sortStrings(texts);
    // Both forms of the accented letter rank as U+00E9, after "z".
    EXPECT_EQ(texts, (QStringList{QStringLiteral("Cafz"), decomposed, composed}));
}

TEST(SortStrings, CodePointsBeyondTheBasicPlane)
{
    // U+1F600 is above U+FFFD as a code point, though its UTF-16 form starts lower.
    const QString emoji = QString::fromUcs4(U"\U0001F600");
    const QString replacement = QString::fromUcs4(U"\uFFFD");
    QStringList texts{emoji, replacement};
    TextSorting::sortStrings(texts);
    EXPECT_EQ(texts, (QStringList{replacement, emoji}));
}

} // namespace
