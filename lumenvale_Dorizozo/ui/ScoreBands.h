// The fit-score bands every score badge, ring and card shares: which band a whole-percent
// score falls in, the band's rating word, and the colours the screens give it.
#pragma once

#include <QColor>
#include <QString>

enum class ScoreBand { Excellent, Good, Fair, Poor, VeryPoor, Unknown };

namespace ScoreBands {

// 80-100 Excellent, 65-79 Good, 40-64 Fair, 20-39 Poor, 0-19 Very Poor, anything else Unknown.
ScoreBand bandFor(qint64 score);

// A stored score outside 0-100 (a fault of the data) shown as the nearest whole percent.
qint64 clampedPercent(qint64 score);

// The fit badge's band: the band of the clamped score, so a stored score above 100 is
// "Excellent" and a negative one "Very Poor".
ScoreBand fitBadgeBandFor(qint64 score);

// The fit badge's verdict line, from the same clamped score as its band: "Strong Match" for
// "Good" and "Excellent", "Weak Match" below.
QString matchText(qint64 score);

// "Excellent", "Good", "Fair", "Poor", "Very Poor" or "Unknown".
QString ratingWord(ScoreBand band);
QString ratingWord(qint64 score);

// The detail sheets' colour: the band's signal colour, "Good" as green at 70 %, and grey for a
// score outside 0-100.
QColor detailColor(qint64 score);

// The badges' and cards' colour: "Good" as an opaque light green, and red for any score
// outside 0-100 (a stored score above 100 is a fault worth seeing).
QColor badgeColor(qint64 score);

// The fit badge's colour, by its open bands: green from 80 up, red below 20.
QColor fitBadgeColor(qint64 score);

} // namespace ScoreBands
