/*
 * Checks the values an Investor derives from its fields and from raw person or company data kept
 * as text. That text may be JSON or a Python-style dictionary, which normalizePythonLiterals can
 * turn into JSON. The helpers are tested directly first, and the last test shows which results are
 * fixed when the object is built and which follow later changes.
 */
#include "models/Investor.h"

#include <gtest/gtest.h>

namespace {

// An empty text, "-" and "N/A" count as no headline. The position is tried next, then headline and
// then title from the person data. The placeholders must match exactly, so " N/A" and "n/a" are
// kept as real headlines.
TEST(InvestorDerivation, HeadlineFallsBackThroughPositionAndPersonData)
{
    EXPECT_EQ(Investor::apolloHeadline("N/A", "Partner", std::nullopt), QStringLiteral("Partner"));
    EXPECT_EQ(Investor::apolloHeadline("-", "", QStringLiteral("{'headline': 'Angel investor', 'title': None}")),
              QStringLiteral("Angel investor"));
    EXPECT_EQ(Investor::apolloHeadline("", "", QStringLiteral("{\"title\": \"GP\", \"headline\": \"\"}")), QStringLiteral("GP"));
    EXPECT_EQ(Investor::apolloHeadline(" N/A", "", std::nullopt), QStringLiteral(" N/A"));
    EXPECT_EQ(Investor::apolloHeadline("n/a", "Partner", std::nullopt), QStringLiteral("n/a"));
    // A top-level array is no person data: the headline comes back unchanged.
    EXPECT_EQ(Investor::apolloHeadline("-", "", QStringLiteral("[{\"headline\": \"x\"}]")), QStringLiteral("-"));
}

// A usable location of its own wins over the person data. City and state are joined when both are
// filled; with a city alone, formatted_address is taken first and the bare city last. A city that
// is not text is ignored.
TEST(InvestorDerivation, LocationPrefersCityAndState)
{
    EXPECT_EQ(Investor::apolloLocation("", QStringLiteral("{\"city\": \"Austin\", \"state\": \"Texas\"}")),
              QStringLiteral("Austin, Texas"));
    EXPECT_EQ(Investor::apolloLocation("N/A", QStringLiteral("{\"city\": \"Berlin\", \"state\": \"\"}")), QStringLiteral("Berlin"));
    EXPECT_EQ(Investor::apolloLocation("-", QStringLiteral("{\"city\": \"Berlin\", \"formatted_address\": \"Berlin, Germany\"}")),
              QStringLiteral("Berlin, Germany"));
    EXPECT_EQ(Investor::apolloLocation("Paris", QStringLiteral("{\"city\": \"Berlin\"}")), QStringLiteral("Paris"));
    EXPECT_EQ(Investor::apolloLocation("", QStringLiteral("{\"city\": 5}")), QString(""));
}

TEST(InvestorDerivation, TitleAndPhoto)
{
    EXPECT_EQ(Investor::apolloTitle("", QStringLiteral("{'title': 'Managing Partner', 'active': True}")),
              QStringLiteral("Managing Partner"));
    // The text is returned as it stands, without checking that it is a URL; only null or missing
    // data gives no value.
    EXPECT_EQ(Investor::apolloPhotoURL(QStringLiteral("{\"photo_url\": \"not a url\"}")), QString("not a url"));
    EXPECT_FALSE(Investor::apolloPhotoURL(QStringLiteral("{\"photo_url\": null}")).has_value());
    EXPECT_FALSE(Investor::apolloPhotoURL(std::nullopt).has_value());
}

TEST(InvestorDerivation, NormalizePythonLiterals)
{
    // Single quotes become double quotes, and None, True and False are replaced after a colon with
    // or without a space. None is replaced inside an array too.
    EXPECT_EQ(Investor::normalizePythonLiterals("{'a': None, 'b': True, 'c': [None, 'x'], 'd':False}"),
              QStringLiteral("{\"a\": null, \"b\": true, \"c\": [null, \"x\"], \"d\":false}"));
    // True inside an array is left alone.
    EXPECT_EQ(Investor::normalizePythonLiterals("[True]"), QStringLiteral("[True]"));
}

TEST(InvestorDerivation, KeywordsDistinctInFirstSeenOrderUpToTheLimit)
{
    // Keywords are taken from the objects one level down. The repeated "fintech" and "payments"
    // are dropped, "banking", "lending" and "credit" fill the list up to five, and "b2b" and
    // "saas" no longer fit. Neither the list that mixes in a number nor the top-level one
    // contributes anything.
    const QString data = QStringLiteral(
        "{\"organization\": {\"enhanced_keywords\": [\"fintech\", \"payments\", \"fintech\"]},"
        " \"parent\": {\"enhanced_keywords\": [\"banking\", \"payments\", \"lending\", \"credit\", \"b2b\", \"saas\"]},"
        " \"noise\": {\"enhanced_keywords\": [\"x\", 1]}, \"enhanced_keywords\": [\"top\"]}");
    const QStringList keywords = Investor::apolloKeywords(data, 5);
    EXPECT_EQ(keywords, (QStringList{"fintech", "payments", "banking", "lending", "credit"}));
    EXPECT_EQ(Investor::apolloKeywords(data, 5), keywords);
    EXPECT_TRUE(Investor::apolloKeywords(QStringLiteral("{\"enhanced_keywords\": [\"a\"]}"), 5).isEmpty());
    // Python-style text gives no keywords, although the headline and the title are read from such
    // text.
    EXPECT_TRUE(Investor::apolloKeywords(QStringLiteral("{'org': {'enhanced_keywords': ['a']}}"), 5).isEmpty());
}

TEST(Investor, InitialiserDerivesOnceAndDrawsFreshIds)
{
    Investor::Values values;
    values.supabaseId = QStringLiteral("row-9");
    values.headline = QStringLiteral("N/A");
    values.currentPosition = QStringLiteral("Partner");
    values.rawApolloPeopleData = QString("");
    Investor first(values);
    const Investor second(values);
    // The id is drawn for each object and not taken from supabaseId, so equal values still give
    // different ids.
    EXPECT_NE(first.id(), second.id());
    EXPECT_EQ(first.displayHeadline, QStringLiteral("Partner"));
    EXPECT_EQ(first.experiences, QStringLiteral("[]"));
    EXPECT_FALSE(first.hasApolloData());
    first.currentPosition = QStringLiteral("Principal");
    // displayHeadline is worked out once during construction, so a later change of currentPosition
    // leaves it as it was.
    EXPECT_EQ(first.displayHeadline, QStringLiteral("Partner"));
    first.rawApolloCompanyData = QStringLiteral("{}");
    // hasApolloData looks at the current fields on each call, and even an empty JSON object counts
    // as data.
    EXPECT_TRUE(first.hasApolloData());
}

} // namespace
