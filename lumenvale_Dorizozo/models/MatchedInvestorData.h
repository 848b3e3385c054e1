// The fit shown for one investor in the investor tables: the whole-percent score (none while
// unknown), the match verdict, the AI's reasoning and whether the investor is being matched now.
#pragma once

#include <QString>

#include <optional>

struct MatchedInvestorData
{
    std::optional<int> score;
    bool isMatch = false;
    std::optional<QString> reasoning;
    bool isProcessing = false;

    bool operator==(const MatchedInvestorData &other) const = default;
};
