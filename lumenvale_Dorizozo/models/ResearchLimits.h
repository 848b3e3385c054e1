// The founder's research limits as every run reads them: the batch size and the daily limit
// from the profile's texts (50 and 100 when missing or not a whole number), never below 1.
#pragma once

#include "models/Profile.h"

#include <QString>

#include <optional>

struct ResearchLimits
{
    static constexpr qint64 defaultBatchSize = 50;
    static constexpr qint64 defaultDailyLimit = 100;

    // As written in the settings, before the lower bound.
    qint64 configuredBatchSize = defaultBatchSize;
    qint64 configuredDailyLimit = defaultDailyLimit;

    static ResearchLimits fromProfile(const Profile &profile);
    // An optional sign and digits only, within 64 bits; nothing otherwise.
    static std::optional<qint64> wholeDecimal(const std::optional<QString> &text);

    qint64 batchSize() const;
    qint64 dailyLimit() const;
};
