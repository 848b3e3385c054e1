/*
 * Checks colour parsing and the named palette colours against fixed component values. The parser
 * runs through one parameterised test that takes a text and its expected red, green, blue and
 * alpha, while the named colours are compared directly.
 */
#include "models/Palette.h"

#include <gtest/gtest.h>

namespace {

struct HexCase
{
    const char *text;
    int red, green, blue, alpha;
};

class ColorFromHexTest : public ::testing::TestWithParam<HexCase>
{
};

TEST_P(ColorFromHexTest, ReadsComponents)
{
    const HexCase &c = GetParam();
    const QColor color = colorFromHex(QString::fromUtf8(c.text));
    EXPECT_EQ(color.red(), c.red) << c.text;
    EXPECT_EQ(color.green(), c.green) << c.text;
    EXPECT_EQ(color.blue(), c.blue) << c.text;
    EXPECT_EQ(color.alpha(), c.alpha) << c.text;
}

// Eight digits put alpha first, so 80FF0000 is red with alpha 0x80 = 128. Lengths other than 3, 6
// or 8 give opaque black. Reading stops at the first bad digit but the original length still picks
// the layout: 12345Z becomes 0x012345, or 1, 35, 69, and "E4 86 5E" counts as eight characters
// with the value 0xE4, so blue is 228 and alpha 0.
INSTANTIATE_TEST_SUITE_P(Texts, ColorFromHexTest,
                         ::testing::Values(HexCase{"#FFF", 255, 255, 255, 255}, HexCase{"FFF", 255, 255, 255, 255},
                                           HexCase{"fff", 255, 255, 255, 255}, HexCase{"E4865E", 228, 134, 94, 255},
                                           HexCase{"80FF0000", 255, 0, 0, 128}, HexCase{"00FFFFFF", 255, 255, 255, 0},
                                           HexCase{"12345", 0, 0, 0, 255}, HexCase{"1234567", 0, 0, 0, 255}, HexCase{"", 0, 0, 0, 255},
                                           HexCase{"GG0000", 0, 0, 0, 255}, HexCase{"12345Z", 1, 35, 69, 255},
                                           HexCase{"  #E4865E  ", 228, 134, 94, 255}, HexCase{"##E4865E!", 228, 134, 94, 255},
                                           HexCase{"E4 86 5E", 0, 0, 228, 0}));

TEST(PaletteTest, NamedColoursHaveTheirValues)
{
    EXPECT_EQ(Palette::accentOrange(), QColor(0xE4, 0x86, 0x5E));
    EXPECT_EQ(Palette::accentOrangeDark(), QColor(0xD9, 0x75, 0x50));
    EXPECT_EQ(Palette::inkBlack(), QColor(0x11, 0x18, 0x27));
    EXPECT_EQ(Palette::borderPrimary(), Palette::silverGray());
    EXPECT_EQ(Palette::textSecondary(), QColor(0x6B, 0x72, 0x80));
    EXPECT_EQ(Palette::scrim(), QColor(0, 0, 0, 102));
    EXPECT_EQ(Palette::panelBackground().alpha(), 128);
    EXPECT_EQ(Palette::panelBackground().rgb(), Palette::lightGray().rgb());
}

} // namespace
