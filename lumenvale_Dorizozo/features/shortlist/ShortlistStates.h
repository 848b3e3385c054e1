// What the shortlist shows for a state of its rows and research queue: the header's controls,
// the table area's content, the number of filler rows, the footer's count line and what the
// table says when the search or the score threshold hides every investor.
#pragma once

#include <QString>
#include <QtGlobal>

#include <optional>

namespace ShortlistStates {

struct HeaderControls
{
    bool addInvestors = false;
    bool queueStatus = false;
    bool stop = false;
    bool researchQueued = false;
};

enum class TableContent { List, NoMatch, ReadyToResearch, Empty };

inline constexpr int minimumRows = 10;

HeaderControls headerControls(qint64 totalCount, qint64 processedCount, bool isProcessing);
// listedInvestors: the rows the shortlist has to show before its search and score threshold; when
// these hide every one of them, the table says so rather than offering the queue or the first steps.
TableContent tableContent(qsizetype shownInvestors, qsizetype listedInvestors, qint64 totalCount, qint64 processedCount, bool isProcessing);
// Invisible rows that make the list at least ten rows long.
int fillerRows(qsizetype rowsAbove);
// "12 investors in shortlist", or "12 matched investors in shortlist" while the score sort is on;
// "Showing 3 of 12 investors in shortlist" while the search or the threshold hides some.
QString footerText(qsizetype shownInvestors, qsizetype listedInvestors, bool isScoreSortActive);
// While the rows after the first page are read: "Loading investors... 3,000 of 200,000", or
// "Loading investors... 3,000 read" when the whole number is not known.
QString readingText(qint64 read, std::optional<qint64> total);
// Why no row shows, for a search text and whether a score threshold applies.
QString noMatchText(const QString &searchQuery, bool isThresholdActive);

} // namespace ShortlistStates
