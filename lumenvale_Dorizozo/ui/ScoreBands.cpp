#include "ui/ScoreBands.h"

#include "models/Palette.h"

#include <algorithm>

namespace ScoreBands {

ScoreBand bandFor(qint64 score)
{
    if (score < 0 || score > 100)
        return ScoreBand::Unknown;
    if (score >= 80)
        return ScoreBand::Excellent;
    if (score >= 65)
        return ScoreBand::Good;
    if (score >= 40)
        return ScoreBand::Fair;
    if (score >= 20)
        return ScoreBand::Poor;
    return ScoreBand::VeryPoor;
}

qint64 clampedPercent(qint64 score)
{
    return std::clamp<qint64>(score, 0, 100);
}

ScoreBand fitBadgeBandFor(qint64 score)
{
    return bandFor(clampedPercent(score));
}

QString matchText(qint64 score)
{
    const ScoreBand band = fitBadgeBandFor(score);
    return band == ScoreBand::Excellent || band == ScoreBand::Good ? QStringLiteral("Strong Match") : QStringLiteral("Weak Match");
}

QString ratingWord(ScoreBand band)
{
    switch (band) {
    case ScoreBand::Excellent:
        return QStringLiteral("Excellent");
    case ScoreBand::Good:
        return QStringLiteral("Good");
    case ScoreBand::Fair:
        return QStringLiteral("Fair");
    case ScoreBand::Poor:
        return QStringLiteral("Poor");
    case ScoreBand::VeryPoor:
        return QStringLiteral("Very Poor");
    case ScoreBand::Unknown:
        break;
    }
    return QStringLiteral("Unknown");
}

QString ratingWord(qint64 score)
{
    return ratingWord(bandFor(score));
}

QColor detailColor(qint64 score)
{
    switch (bandFor(score)) {
    case ScoreBand::Excellent:
        return Palette::systemGreen();
    case ScoreBand::Good:
        return Palette::withOpacity(Palette::systemGreen(), 0.7);
    case ScoreBand::Fair:
        return Palette::systemYellow();
    case ScoreBand::Poor:
        return Palette::systemOrange();
    case ScoreBand::VeryPoor:
        return Palette::systemRed();
    case ScoreBand::Unknown:
        break;
    }
    return Palette::steelGray();
}

QColor badgeColor(qint64 score)
{
    switch (bandFor(score)) {
    case ScoreBand::Excellent:
        return Palette::systemGreen();
    case ScoreBand::Good:
        return QColor::fromRgbF(0.3f, 0.8f, 0.4f, 1.0f);
    case ScoreBand::Fair:
        return Palette::systemYellow();
    case ScoreBand::Poor:
        return Palette::systemOrange();
    case ScoreBand::VeryPoor:
    case ScoreBand::Unknown:
        break;
    }
    return Palette::systemRed();
}

QColor fitBadgeColor(qint64 score)
{
    return badgeColor(clampedPercent(score));
}

} // namespace ScoreBands
