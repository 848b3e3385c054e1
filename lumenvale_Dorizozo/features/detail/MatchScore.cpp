/*
 * Converts a stored fit into the percent and verdict the sheet shows, and leaves the wording and
 * colour of a score to ScoreBands.
 */
#include "features/detail/MatchScore.h"

#include "ui/ScoreBands.h"

#include <cmath>

namespace MatchScore {

std::optional<qint64> percentFrom(std::optional<double> fraction)
{
    if (!fraction)
        return std::nullopt;
    const double hundredfold = std::trunc(*fraction * 100.0);
    // 2^63 itself is the first double that no longer fits.
    constexpr double limit = 9223372036854775808.0;
    // The check must precede the cast, which is undefined for values that do not fit. -2^63 still
    // fits, so the lower bound is allowed.
    if (!std::isfinite(hundredfold) || hundredfold >= limit || hundredfold < -limit)
        return std::nullopt;
    return qint64(hundredfold);
}

QString matchLabel(qint64 score)
{
    return ScoreBands::ratingWord(score);
}

QColor scoreColor(qint64 score)
{
    return ScoreBands::detailColor(score);
}

std::optional<QString> recommendation(std::optional<double> fraction)
{
    if (!percentFrom(fraction))
        return std::nullopt;
    return *fraction >= 0.65 ? QStringLiteral("Contact") : QStringLiteral("Consider Carefully");
}

} // namespace MatchScore
