// The rows the shortlist shows, as a plain function of the loaded investors, the placeholders,
// the search text and the fit-score settings: investors without a role or a location and those
// the search misses are left out, placeholders follow, and the score threshold and order apply
// while the score sort is active. The screen computes it once per change of its inputs.
#pragma once

#include "features/shortlist/InvestorTableViewModel.h"
#include "models/Investor.h"

#include <QList>
#include <QString>

#include <optional>

namespace ShortlistFiltering {

struct ScoreSettings
{
    bool isScoreSortActive = false;
    InvestorTableViewModel::ScoreSortOrder order = InvestorTableViewModel::ScoreSortOrder::None;
    std::optional<double> threshold;
    InvestorTableViewModel::ScoreFilterMode mode = InvestorTableViewModel::ScoreFilterMode::None;

    static ScoreSettings of(const InvestorTableViewModel &viewModel);
};

// False for a text that is empty after trimming or exactly "-", "N/A", "null", "nil" or "undefined".
bool isMeaningfulText(const QString &text);
// Why an investor is left out ("No role/description", "No role AND no location", "No location",
// "Search query mismatch"); nothing when it is shown.
std::optional<QString> rejectionReason(const Investor &investor, const QString &searchQuery);
// The name, or failing that the reason to invest, contains the search text, ignoring letter case.
bool matchesSearch(const Investor &investor, const QString &searchQuery);
// A score exists and lies on the threshold's side (both bounds inclusive).
bool passesScoreFilter(const Investor &investor, double threshold, InvestorTableViewModel::ScoreFilterMode mode);

// How many rows the shortlist has to show before its search and score threshold: the investors
// with a role and a location, and the placeholders.
qsizetype listedCount(const QList<Investor> &investors, const QList<Investor> &placeholders);

QList<Investor> filteredInvestors(const QList<Investor> &investors, const QList<Investor> &placeholders,
                                  const QString &searchQuery, const ScoreSettings &score);

} // namespace ShortlistFiltering
