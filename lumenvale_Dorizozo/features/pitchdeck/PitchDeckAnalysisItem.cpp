/*
 * Builds the row items of a slide review and picks which of them are on screen and in what state.
 */
#include "features/pitchdeck/PitchDeckAnalysisItem.h"

#include <algorithm>

PitchDeckAnalysisItem PitchDeckAnalysisItem::forSlide(qint64 slideNumber, const QString &label)
{
    return {QStringLiteral("slide_%1").arg(slideNumber), QStringLiteral("Analyzing ") + label + QStringLiteral(" slide"), slideNumber, label};
}

QList<PitchDeckAnalysisItem> AnalysisProgressWindow::visibleItems(const QList<PitchDeckAnalysisItem> &items, int currentIndex)
{
    if (items.isEmpty())
        return {};
    // Starts one item before the current one to keep the previous slide in view. With ten items,
    // four visible and currentIndex 5, start is 4 and end is 7.
    const qsizetype start = std::max(currentIndex - 1, 0);
    if (start >= items.size())
        return {};
    const qsizetype end = std::min<qsizetype>(start + maxVisibleItems - 1, items.size() - 1);
    return items.mid(start, end - start + 1);
}

AnalysisItemState AnalysisProgressWindow::stateOfStatus(const QVariant &status)
{
    // A missing status arrives as an invalid QVariant and so counts as pending, as does an unknown
    // word.
    if (status.typeId() != QMetaType::QString)
        return AnalysisItemState::pending;
    const QString text = status.toString();
    if (text == QLatin1String("analyzing"))
        return AnalysisItemState::analyzing;
    if (text == QLatin1String("completed"))
        return AnalysisItemState::completed;
    if (text == QLatin1String("error"))
        return AnalysisItemState::error;
    return AnalysisItemState::pending;
}
