#include "models/CanonicalText.h"

#include <gtest/gtest.h>

namespace {

TEST(CanonicalTextTest, ComposedAndDecomposedFormsAreEqualButCaseAndSpacesCount)
{
    const QString composed = QStringLiteral("caf\u00E9");
    const QString decomposed = QStringLiteral("cafe\u0301");
    EXPECT_TRUE(CanonicalText::equal(composed, decomposed));
    EXPECT_FALSE(CanonicalText::equal(QStringLiteral("Secret"), QStringLiteral("secret")));
    EXPECT_FALSE(CanonicalText::equal(QStringLiteral("secret"), QStringLiteral("secret ")));
}

TEST(CanonicalTextTest, CountsWhatAPersonSeesAsOneCharacter)
{
    struct Case
    {
        QString text;
        int characters;
    };
    const Case cases[] = {
        {QString(), 0},
        {QStringLiteral("abcdef"), 6},
        {QStringLiteral("\u00E9\u00E9\u00E9"), 3},                   // two bytes each in UTF-8
        {QStringLiteral("e\u0301e\u0301e\u0301"), 3},                // letter plus combining accent
        {QStringLiteral("\U0001F600\U0001F600\U0001F600"), 3},       // surrogate pairs
        {QStringLiteral("\U0001F468\u200D\U0001F469\u200D\U0001F467"), 1}, // one family emoji
    };
    for (const Case &c : cases)
        EXPECT_EQ(CanonicalText::characterCount(c.text), c.characters) << c.text.toStdString();
}

} // namespace
