// What the shortlist shows for a state of its rows and research queue: the header's controls,
// the table area's content, the number of filler rows and the footer's count line.
#pragma once

#include <QString>
#include <QtGlobal>

namespace ShortlistStates {

struct HeaderControls
{
    bool addInvestors = false;
    bool queueStatus = false;
    bool stop = false;
    bool researchQueued = false;
};

enum class TableContent { List, ReadyToResearch, Empty };

inline constexpr int minimumRows = 10;

HeaderControls headerControls(qint64 totalCount, qint64 processedCount, bool isProcessing);
TableContent tableContent(qsizetype shownInvestors, qint64 totalCount, qint64 processedCount, bool isProcessing);
// Invisible rows that make the list at least ten rows long.
int fillerRows(qsizetype rowsAbove);
// "12 investors in shortlist", or "12 matched investors in shortlist" while the score sort is on.
QString footerText(qsizetype shownInvestors, bool isScoreSortActive);

} // namespace ShortlistStates
