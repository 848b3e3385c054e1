// Reads the AI service's answers for a match: the aspect answers (their form, ratings and
// reasoning), the final recommendation (match flag and reasoning) and the score computed from
// the ratings. Ratings outside 0 to 10 count as no rating, so a score stays within 0 to 1.
#pragma once

#include "services/matching/MatchingRecords.h"

#include <QString>
#include <QStringList>

#include <optional>

class MatchAnswerReading
{
public:
    static constexpr qint64 lowestRating = 0;
    static constexpr qint64 highestRating = 10;

    struct TreatedAspectAnswer
    {
        QString text;
        bool reformatted = false;
    };

    // The rating answer without code fences, in the "RATING:"/"REASONING:" form; an answer in
    // another form becomes the reasoning of a rating taken from its first "n/10", else 5.
    static TreatedAspectAnswer treatAspectAnswer(const QString &content);

    // Splits at every line-break character, so "\r\n" gives an empty line between the two.
    static QStringList splitLines(const QString &text);
    // An optional sign followed by decimal digits only, within 64 bits.
    static std::optional<qint64> readInteger(const QString &text);
    // A rating as an answer writes it: an integer, or an integer over 10 ("7/10", "7 / 10"),
    // which reads as its numerator.
    static std::optional<qint64> readRating(const QString &text);

    // The rating the final prompt announces: the last "RATING:" line decides.
    static std::optional<qint64> announcedRating(const QString &answer);
    // The rating the stored score uses: the first "RATING:" line with a usable value.
    static std::optional<qint64> storedRating(const QString &answer);

    struct AnnouncedScore
    {
        qint64 total = 0;
        qint64 count = 0;
        double average = 0.0;
        qint64 score = 0;
    };
    static AnnouncedScore announcedScore(const AspectAnswers &answers);
    // One "ASPECT: reasoning" line per aspect with a "REASONING:" line.
    static QString existingReasoning(const AspectAnswers &answers);

    struct Recommendation
    {
        bool isMatch = false;
        QString reasoning;
    };
    static Recommendation readRecommendation(const QString &answer);

    // The average stored rating, rounded half away from zero, divided by 10; 0 without ratings.
    static double similarityScore(const AspectAnswers &answers);
    static int ratedAspectCount(const AspectAnswers &answers);
    // "ASPECT: Rating r/10 - reasoning", one line per aspect.
    static QStringList formatAspectSummaries(const AspectAnswers &answers);
};
