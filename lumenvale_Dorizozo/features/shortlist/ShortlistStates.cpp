#include "features/shortlist/ShortlistStates.h"

namespace ShortlistStates {

HeaderControls headerControls(qint64 totalCount, qint64 processedCount, bool isProcessing)
{
    HeaderControls controls;
    controls.addInvestors = totalCount == 0;
    controls.queueStatus = totalCount >= 1 || isProcessing;
    controls.stop = controls.queueStatus && isProcessing;
    controls.researchQueued = controls.queueStatus && !isProcessing && processedCount < totalCount;
    return controls;
}

TableContent tableContent(qsizetype shownInvestors, qint64 totalCount, qint64 processedCount, bool isProcessing)
{
    if (shownInvestors > 0 || (isProcessing && totalCount > 0))
        return TableContent::List;
    if (processedCount < totalCount && totalCount > 0)
        return TableContent::ReadyToResearch;
    return TableContent::Empty;
}

int fillerRows(qsizetype rowsAbove)
{
    return rowsAbove < minimumRows ? static_cast<int>(minimumRows - rowsAbove) : 0;
}

QString footerText(qsizetype shownInvestors, bool isScoreSortActive)
{
    return QString::number(shownInvestors) + QLatin1Char(' ') + (isScoreSortActive ? QStringLiteral("matched ") : QString())
        + QStringLiteral("investors in shortlist");
}

} // namespace ShortlistStates
