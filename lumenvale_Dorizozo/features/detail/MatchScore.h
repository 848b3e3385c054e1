// An investor's fit score as the detail sheet shows it: the stored fraction as a whole percent
// (truncated, not rounded, and not clamped), its label, colour and the recommendation.
#pragma once

#include <QColor>
#include <QString>

#include <optional>

namespace MatchScore {

// 0.57 gives 56 (the double product 56.99... is truncated); nothing when there is no score or
// its hundredfold is not finite or does not fit a 64-bit integer.
std::optional<qint64> percentFrom(std::optional<double> fraction);

// "Excellent" ... "Very Poor", "Unknown" outside 0-100.
QString matchLabel(qint64 score);
QColor scoreColor(qint64 score);

// "Contact" from a fit of 0.65 on, else "Consider Carefully"; nothing without a score that
// percentFrom can show, for no verdict is made before the investor is scored.
std::optional<QString> recommendation(std::optional<double> fraction);

} // namespace MatchScore
