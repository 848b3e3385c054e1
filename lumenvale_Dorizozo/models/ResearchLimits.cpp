/*
 * Parses the profile's limit texts strictly, falls back to the defaults, and applies the lower
 * bound only in the getters, so the configured values keep what was written.
 */
#include "models/ResearchLimits.h"

#include <QRegularExpression>

#include <algorithm>

ResearchLimits ResearchLimits::fromProfile(const Profile &profile)
{
    ResearchLimits limits;
    limits.configuredBatchSize = wholeDecimal(profile.batchSize).value_or(defaultBatchSize);
    limits.configuredDailyLimit = wholeDecimal(profile.dailyLimit).value_or(defaultDailyLimit);
    return limits;
}

std::optional<qint64> ResearchLimits::wholeDecimal(const std::optional<QString> &text)
{
    // \z refuses the trailing line break that $ would accept.
    static const QRegularExpression signedDigits(QStringLiteral("\\A[+-]?[0-9]+\\z"));
    if (!text || !signedDigits.match(*text).hasMatch())
        return std::nullopt;
    bool fits = false;
    // "9223372036854775808" is one too large, fails here and leads to the default.
    const qint64 value = text->toLongLong(&fits);
    if (!fits)
        return std::nullopt;
    return value;
}

// A configured 0 or -5 gives 1.
qint64 ResearchLimits::batchSize() const
{
    return std::max<qint64>(1, configuredBatchSize);
}

qint64 ResearchLimits::dailyLimit() const
{
    return std::max<qint64>(1, configuredDailyLimit);
}
