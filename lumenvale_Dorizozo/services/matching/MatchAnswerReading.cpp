/*
 * Turns the AI service's free-form answers into ratings, reasoning, a match flag and a score;
 * nothing is kept between calls except compiled patterns. An aspect answer is first brought into
 * marker form, and the readers then split it into lines and look for those that start with a
 * marker. Rating text takes one path: the marker is stripped, an optional "/10" dropped, the rest
 * read as a strict integer and checked against the range. The announced and the stored rating
 * follow different rules, so they can differ for an answer with several rating lines.
 */
#include "services/matching/MatchAnswerReading.h"

#include <QRegularExpression>

#include <cmath>

namespace {

const QString ratingMarker = QStringLiteral("RATING:");
const QString reasoningMarker = QStringLiteral("REASONING:");
const QString recommendationMarker = QStringLiteral("RECOMMENDATION:");
const QString scoreMarker = QStringLiteral("SCORE:");
const QString fenceMark = QStringLiteral("```");
const QString openingFenceMark = QStringLiteral("```json");

// A break character missing from this list would glue two lines together and hide a marker at the
// start of the second.
bool isLineBreak(QChar character)
{
    switch (character.unicode()) {
    case 0x000A: case 0x000B: case 0x000C: case 0x000D: case 0x0085: case 0x2028: case 0x2029:
        return true;
    default:
        return false;
    }
}

// The line is taken by value because remove() edits in place; it takes out every occurrence of the
// marker, not just the leading one.
QString restAfter(QString line, const QString &marker)
{
    return line.remove(marker).trimmed();
}

bool isUsableRating(qint64 rating)
{
    return rating >= MatchAnswerReading::lowestRating && rating <= MatchAnswerReading::highestRating;
}

// The numerator of a rating written over 10, or nothing for any other text.
std::optional<QString> numeratorOverTen(const QString &text)
{
    // Anchored at both ends, so "7/100" and "7/10 overall" do not match. The sign stays with the
    // numerator: "-2 / 10" gives "-2", which the range check rejects later.
    static const QRegularExpression overTenPattern(QStringLiteral("^([+-]?[0-9]+)\\s*/\\s*10$"));
    const QRegularExpressionMatch match = overTenPattern.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    return match.captured(1);
}

std::optional<qint64> usableRating(const QString &line)
{
    // "RATING: 7/10" gives 7. "RATING: 12" reads as 12 and fails the range check, and "RATING:
    // high" is no number; both end as nothing.
    const std::optional<qint64> value = MatchAnswerReading::readRating(restAfter(line, ratingMarker));
    if (value && isUsableRating(*value))
        return value;
    return std::nullopt;
}

qint64 ratingFoundInProse(const QString &text)
{
    // Searches the whole text and takes the first hit. The word boundaries keep "17/10" and
    // "8/100" from matching; without a hit the rating is the middling 5.
    static const QRegularExpression scorePattern(QStringLiteral("\\b([0-9]|10)\\s*\\/\\s*10\\b"));
    const QRegularExpressionMatch match = scorePattern.match(text);
    if (!match.hasMatch())
        return 5;
    return MatchAnswerReading::readInteger(match.captured(1)).value_or(5);
}

} // namespace

MatchAnswerReading::TreatedAspectAnswer MatchAnswerReading::treatAspectAnswer(const QString &content)
{
    QString text = content.trimmed();
    if (text.startsWith(openingFenceMark))
        text.remove(openingFenceMark);
    if (text.endsWith(fenceMark))
        text.remove(fenceMark);
    // Removing the fences leaves the line breaks and spaces that stood beside them; a space left
    // before the first marker would defeat the startsWith checks below.
    text = text.trimmed();

    bool hasRatingLine = false;
    bool hasReasoningLine = false;
    for (const QString &line : splitLines(text)) {
        hasRatingLine = hasRatingLine || line.startsWith(ratingMarker);
        hasReasoningLine = hasReasoningLine || line.startsWith(reasoningMarker);
    }
    // Both markers must open a line, otherwise the whole text is kept as reasoning: "Good fit,
    // 7/10" becomes "RATING: 7" followed by "REASONING: Good fit, 7/10", flagged as reformatted.
    if (hasRatingLine && hasReasoningLine)
        return {text, false};
    return {QStringLiteral("RATING: ") + QString::number(ratingFoundInProse(text)) + QStringLiteral("\nREASONING: ") + text, true};
}

QStringList MatchAnswerReading::splitLines(const QString &text)
{
    QStringList lines;
    qsizetype start = 0;
    for (qsizetype index = 0; index < text.size(); ++index) {
        if (isLineBreak(text.at(index))) {
            lines.append(text.mid(start, index - start));
            start = index + 1;
        }
    }
    // The piece after the last break is added even when empty, so the list has at least one line,
    // also for empty text.
    lines.append(text.mid(start));
    return lines;
}

std::optional<qint64> MatchAnswerReading::readInteger(const QString &text)
{
    static const QRegularExpression integerPattern(QStringLiteral("^[+-]?[0-9]+$"));
    // Stricter than toLongLong, which would skip surrounding spaces. The conversion's own flag
    // then catches digit runs too long for 64 bits.
    if (!integerPattern.match(text).hasMatch())
        return std::nullopt;
    bool ok = false;
    const qint64 value = text.toLongLong(&ok, 10);
    return ok ? std::optional<qint64>(value) : std::nullopt;
}

std::optional<qint64> MatchAnswerReading::readRating(const QString &text)
{
    return readInteger(numeratorOverTen(text).value_or(text));
}

std::optional<qint64> MatchAnswerReading::announcedRating(const QString &answer)
{
    // An unusable later line clears an earlier good one: "RATING: 7" followed by "RATING: high"
    // gives nothing here, while storedRating gives 7.
    std::optional<qint64> rating;
    for (const QString &line : splitLines(answer)) {
        if (line.startsWith(ratingMarker))
            rating = usableRating(line);
    }
    return rating;
}

std::optional<qint64> MatchAnswerReading::storedRating(const QString &answer)
{
    for (const QString &line : splitLines(answer)) {
        if (!line.startsWith(ratingMarker))
            continue;
        if (const std::optional<qint64> rating = usableRating(line))
            return rating;
    }
    return std::nullopt;
}

MatchAnswerReading::AnnouncedScore MatchAnswerReading::announcedScore(const AspectAnswers &answers)
{
    AnnouncedScore score;
    for (const auto &[aspect, answer] : answers) {
        if (const std::optional<qint64> rating = announcedRating(answer)) {
            score.total += *rating;
            ++score.count;
        }
    }
    // Aspects without a rating count in neither sum, and with none rated the average stays 0
    // instead of dividing by zero. Ratings 6, 7 and 9 give total 22, average 7.33 and score 7.
    if (score.count > 0)
        score.average = static_cast<double>(score.total) / static_cast<double>(score.count);
    score.score = std::llround(score.average);
    return score;
}

QString MatchAnswerReading::existingReasoning(const AspectAnswers &answers)
{
    QString reasoning;
    for (const auto &[aspect, answer] : answers) {
        for (const QString &line : splitLines(answer)) {
            if (line.startsWith(reasoningMarker)) {
                reasoning += aspect.toUpper() + QStringLiteral(": ") + restAfter(line, reasoningMarker) + QLatin1Char('\n');
                break;
            }
        }
    }
    return reasoning;
}

MatchAnswerReading::Recommendation MatchAnswerReading::readRecommendation(const QString &answer)
{
    Recommendation recommendation;
    QStringList reasoningLines;
    bool inReasoning = false;
    for (const QString &line : splitLines(answer)) {
        // Trimmed here, so indented markers count too, unlike in the aspect readers.
        const QString trimmed = line.trimmed();
        if (trimmed.startsWith(recommendationMarker)) {
            // The rest must be exactly "yes" in any letter case; "Yes, strongly" leaves the flag
            // false. A later recommendation line overrides an earlier one.
            recommendation.isMatch = restAfter(trimmed, recommendationMarker).toLower() == QLatin1String("yes");
        } else if (trimmed.startsWith(reasoningMarker)) {
            const QString rest = restAfter(trimmed, reasoningMarker);
            if (!rest.isEmpty())
                reasoningLines.append(rest);
            inReasoning = true;
        } else if (trimmed.startsWith(scoreMarker) || trimmed.startsWith(ratingMarker)) {
            // The answer's own score and rating lines are markers, not words of its reasoning.
            continue;
        } else if (inReasoning && !trimmed.isEmpty()) {
            // Unmarked lines count only once a reasoning marker was seen, so any preamble is
            // dropped.
            reasoningLines.append(trimmed);
        }
    }
    recommendation.reasoning = reasoningLines.join(QLatin1Char('\n'));
    return recommendation;
}

double MatchAnswerReading::similarityScore(const AspectAnswers &answers)
{
    qint64 total = 0;
    qint64 count = 0;
    for (const auto &[aspect, answer] : answers) {
        if (const std::optional<qint64> rating = storedRating(answer)) {
            total += *rating;
            ++count;
        }
    }
    if (count == 0)
        return 0.0;
    const double average = static_cast<double>(total) / static_cast<double>(count);
    // Rounding comes before the division, so the score moves in steps of 0.1: ratings 7 and 8
    // average 7.5, round to 8 and give 0.8.
    return static_cast<double>(std::llround(average)) / 10.0;
}

int MatchAnswerReading::ratedAspectCount(const AspectAnswers &answers)
{
    int count = 0;
    for (const auto &[aspect, answer] : answers) {
        // Uses the same test as similarityScore, so this is the number of ratings that score
        // averages.
        if (storedRating(answer))
            ++count;
    }
    return count;
}

QStringList MatchAnswerReading::formatAspectSummaries(const AspectAnswers &answers)
{
    QStringList summaries;
    for (const auto &[aspect, answer] : answers) {
        QString rating = QStringLiteral("N/A");
        QString reasoning = QStringLiteral("No reasoning provided");
        for (const QString &line : splitLines(answer)) {
            if (line.startsWith(ratingMarker)) {
                const QString written = restAfter(line, ratingMarker);
                // The summary adds its own "/10", so a written one is dropped first. The text is
                // not checked for being a number: "RATING: high" shows as "high/10".
                rating = numeratorOverTen(written).value_or(written);
            }
            else if (line.startsWith(reasoningMarker))
                reasoning = restAfter(line, reasoningMarker);
        }
        summaries.append(aspect.toUpper() + QStringLiteral(": Rating ") + rating + QStringLiteral("/10 - ") + reasoning);
    }
    return summaries;
}
