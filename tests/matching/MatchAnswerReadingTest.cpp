// How the engine reads the AI service's answers: aspect answer forms, ratings, the score,
// the final recommendation and the aspect summaries.
#include "services/matching/MatchAnswerReading.h"
#include "services/matching/MatchingPrompts.h"
#include "services/matching/MatchingRecords.h"

#include <gtest/gtest.h>

#include <QJsonObject>

// An answer that holds both upper-case markers is kept apart from its code fence and outer blanks.
// Otherwise a new one is built: the number before "/10", or 5 when there is none, then the whole
// answer as the reasoning.
TEST(MatchAnswerReadingTest, AspectAnswersAreUnfencedAndBroughtIntoTheTwoLineForm)
{
    struct Case
    {
        QString answer;
        QString treated;
        // True only when the two-line form had to be built; removing a fence or outer blanks does
        // not count.
        bool reformatted;
    };
    // "Rating: 8/10\nReasoning: ok" shows that the markers are case-sensitive: neither is
    // recognised, so 8 is taken from "8/10" and the full original text, its own labels included,
    // follows the new REASONING marker.
    const QList<Case> cases = {
        {"RATING: 8\nREASONING: Strong fit.", "RATING: 8\nREASONING: Strong fit.", false},
        {"REASONING: Good.\nRATING: 6", "REASONING: Good.\nRATING: 6", false},
        {"```json\n  RATING: 5\nREASONING: Fine.  \n```", "RATING: 5\nREASONING: Fine.", false},
        {"Rating: 8/10\nReasoning: ok", "RATING: 8\nREASONING: Rating: 8/10\nReasoning: ok", true},
        {"I would give this 10/10.", "RATING: 10\nREASONING: I would give this 10/10.", true},
        {"7 / 10 overall", "RATING: 7\nREASONING: 7 / 10 overall", true},
        {"No score at all", "RATING: 5\nREASONING: No score at all", true},
        {"RATING: 9", "RATING: 5\nREASONING: RATING: 9", true}, // no "n/10" in it: 5
    };
    for (const Case &test : cases) {
        SCOPED_TRACE(test.answer.toStdString());
        const MatchAnswerReading::TreatedAspectAnswer treated = MatchAnswerReading::treatAspectAnswer(test.answer);
        EXPECT_EQ(treated.text, test.treated);
        EXPECT_EQ(treated.reformatted, test.reformatted);
    }
}

// Two readers are checked side by side on the same text, because they differ once an answer has
// several rating lines. An unreadable or out-of-range number gives no value; it is neither clamped
// to the scale nor replaced by a default.
TEST(MatchAnswerReadingTest, RatingsAreWholeNumbersFromZeroToTenWrittenAloneOrOverTen)
{
    struct Case
    {
        QString answer;
        std::optional<qint64> stored;
        std::optional<qint64> announced;
    };
    // The line must start with the marker, so a leading space already makes it unreadable. After
    // the number only "/10" may follow, with or without spaces: "7/100" and "7/10/10" give
    // nothing. The twenty-digit value does not fit in qint64 and must read as absent, not wrap
    // into the range.
    const QList<Case> cases = {
        {"RATING: 7\nREASONING: x", 7, 7},
        {"RATING: +8", 8, 8},
        {"RATING: 0", 0, 0},
        {"RATING: 10", 10, 10},
        {"RATING: 12", std::nullopt, std::nullopt},
        {"RATING: -1", std::nullopt, std::nullopt},
        {"RATING: 99999999999999999999", std::nullopt, std::nullopt},
        {"RATING: 7/10", 7, 7},
        {"RATING: 7 / 10", 7, 7},
        {"RATING: +8/10\nREASONING: x", 8, 8},
        {"RATING: 12/10", std::nullopt, std::nullopt},
        {"RATING: 7/100", std::nullopt, std::nullopt},
        {"RATING: 7.5/10", std::nullopt, std::nullopt},
        {"RATING: 7/10/10", std::nullopt, std::nullopt},
        {"RATING: 7.5", std::nullopt, std::nullopt},
        {" RATING: 7", std::nullopt, std::nullopt},
        {"RATING: high\nRATING: 4", 4, 4},
        {"RATING: 6\nRATING: n/a", 6, std::nullopt}, // stored: first readable; announced: last line
        {MatchingPrompts::aspectFailureText("network_value"), std::nullopt, std::nullopt},
    };
    for (const Case &test : cases) {
        SCOPED_TRACE(test.answer.toStdString());
        EXPECT_EQ(MatchAnswerReading::storedRating(test.answer), test.stored);
        EXPECT_EQ(MatchAnswerReading::announcedRating(test.answer), test.announced);
    }
}

// The average of the usable ratings is rounded to a whole number first and divided by ten
// afterwards, so 6 and 7 give 6.5, then 7, then 0.7. With no usable rating the score is 0 and
// nothing is divided by zero.
TEST(MatchAnswerReadingTest, ScoreIsTheRoundedAverageOverTen)
{
    // Ratings are paired with the aspect keys by position, so a case may not list more ratings
    // than there are keys.
    const auto answersRated = [](const QList<QString> &ratings) {
        AspectAnswers answers;
        for (qsizetype index = 0; index < ratings.size(); ++index)
            answers.append({MatchingPrompts::aspectKeys().at(index), QStringLiteral("RATING: ") + ratings.at(index)});
        return answers;
    };
    struct Case
    {
        QList<QString> ratings;
        double score;
        // The same rounded average on the scale of ten, before the division that gives the score.
        qint64 announced;
    };
    const QList<Case> cases = {
        {{"6", "7"}, 0.7, 7},                      // 6.5 rounds away from zero
        {{"6", "6", "7"}, 0.6, 6},                 // 6.33
        {{"7", "7", "8", "8", "7", "7", "7", "8"}, 0.7, 7}, // 7.375
        {{"x", "y"}, 0.0, 0},
        {{"10", "12", "-3"}, 1.0, 10},             // out of range ignored: stays within 0..1
    };
    for (const Case &test : cases) {
        SCOPED_TRACE(test.ratings.join(QLatin1Char(',')).toStdString());
        const AspectAnswers answers = answersRated(test.ratings);
        EXPECT_DOUBLE_EQ(MatchAnswerReading::similarityScore(answers), test.score);
        EXPECT_EQ(MatchAnswerReading::announcedScore(answers).score, test.announced);
    }
}

// The marker must be in upper case, while its value is trimmed and compared without regard to
// case: "  Yes  " counts, "YES." does not. A NO after a YES leaves no match. The fallback text for
// a failed request reads as no match but keeps its explanation.
TEST(MatchAnswerReadingTest, RecommendationFlagAndReasoning)
{
    struct Case
    {
        QString answer;
        bool isMatch;
        QString reasoning;
    };
    // Reasoning starts with the text on the marker's own line and goes on over the following
    // lines, with blank ones dropped. In the case with two REASONING markers both parts are
    // joined, and the lines between them are left out.
    const QList<Case> cases = {
        {"RECOMMENDATION: YES\nSCORE: 8\nREASONING:\n\u2022 First point\n\n\u2022 Second point", true,
         "\u2022 First point\n\u2022 Second point"},
        {"Recommendation: YES\nREASONING: a", false, "a"},
        {"RECOMMENDATION:   Yes  \nREASONING: a\nSCORE: 3", true, "a"},
        // The score and rating lines are read as markers wherever they stand, never as reasoning.
        {"RATING: 7\nREASONING: Fits the company.\nRECOMMENDATION: YES\nSCORE: 7\nREASONING:\n\u2022 Backs companies like this one.", true,
         "Fits the company.\n\u2022 Backs companies like this one."},
        {"RECOMMENDATION: YES.", false, ""},
        {"RECOMMENDATION: YES\nRECOMMENDATION: NO", false, ""},
        {MatchingPrompts::finalFallbackText(), false,
         "Unable to generate a proper recommendation due to API timeouts or errors. The investor's match with the startup could not be properly evaluated."},
    };
    for (const Case &test : cases) {
        SCOPED_TRACE(test.answer.toStdString());
        const MatchAnswerReading::Recommendation recommendation = MatchAnswerReading::readRecommendation(test.answer);
        EXPECT_EQ(recommendation.isMatch, test.isMatch);
        EXPECT_EQ(recommendation.reasoning, test.reasoning);
    }
}

// Only the first line of an aspect's reasoning is carried over, so "More detail." disappears.
TEST(MatchAnswerReadingTest, SummariesAndExistingReasoningTakeOneLinePerAspect)
{
    const AspectAnswers answers = {
        {"industry_overlap", "RATING: 7\nREASONING: Same sector.\nMore detail."},
        {"network_value", "Nothing useful"},
        {"stage_fit", "RATING: 6 / 10\nREASONING: Seed only."},
    };
    // The "/10" is added by the formatter, so "6 / 10" must be reduced to 6 first or it would show
    // twice. An aspect without a rating keeps its place as N/A.
    EXPECT_EQ(MatchAnswerReading::formatAspectSummaries(answers),
              QStringList({"INDUSTRY_OVERLAP: Rating 7/10 - Same sector.", "NETWORK_VALUE: Rating N/A/10 - No reasoning provided",
                           "STAGE_FIT: Rating 6/10 - Seed only."}));
    // Unlike the summaries, this text skips an aspect that has no reasoning, and each line it does
    // write ends with a line break.
    EXPECT_EQ(MatchAnswerReading::existingReasoning(answers), QStringLiteral("INDUSTRY_OVERLAP: Same sector.\nSTAGE_FIT: Seed only.\n"));
    // CR and LF each split on their own, so a Windows line ending leaves an empty line between the
    // two texts.
    EXPECT_EQ(MatchAnswerReading::splitLines("a\r\nb"), QStringList({"a", "", "b"}));
}

// Absent optional values must be missing from the JSON object, not present as null, which is why
// the test asks for the keys and not for their values.
TEST(MatchAnswerReadingTest, MatchRowLeavesOutAbsentInvestorFieldsAndRank)
{
    MatchData match;
    // Given in upper case with braces, to show that the row carries the id in lower case and
    // without them.
    match.user_id = QUuid::fromString(QStringLiteral("{8D3F1C2A-0000-4000-8000-00000000000A}"));
    match.investor_id = QUuid::createUuid();
    const QJsonObject row = match.toJson();
    EXPECT_EQ(row.value("user_id").toString(), QStringLiteral("8d3f1c2a-0000-4000-8000-00000000000a"));
    for (const char *key : {"investor_linkedin", "investor_description", "investor_company_link",
                            "investor_company_categories", "investor_company_description", "rank"})
        EXPECT_FALSE(row.contains(QLatin1String(key))) << key;
    // A null industry is refused although its key is there; both texts are required for a profile
    // to decode.
    EXPECT_FALSE(ProfileData::fromJson({{"company_description", "x"}, {"industry", QJsonValue::Null}}).ok());
    EXPECT_TRUE(ProfileData::fromJson({{"company_description", "x"}, {"industry", "y"}}).ok());
}
