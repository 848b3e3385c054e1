/*
 * Decides from a few counts and flags which header controls, table content and texts the shortlist
 * presents. The functions keep no state, so the same numbers give the same answer, and the order
 * of their tests settles which case wins when several apply.
 */
#include "features/shortlist/ShortlistStates.h"

#include "models/CountText.h"

namespace ShortlistStates {

HeaderControls headerControls(qint64 totalCount, qint64 processedCount, bool isProcessing)
{
    HeaderControls controls;
    controls.addInvestors = totalCount == 0;
    controls.queueStatus = totalCount >= 1 || isProcessing;
    controls.stop = controls.queueStatus && isProcessing;
    // With 5 queued, 3 processed and nothing running, this is true and stop is false; once
    // research runs, the two swap.
    controls.researchQueued = controls.queueStatus && !isProcessing && processedCount < totalCount;
    return controls;
}

TableContent tableContent(qsizetype shownInvestors, qsizetype listedInvestors, qint64 totalCount, qint64 processedCount, bool isProcessing)
{
    // Running research shows the list even without an investor in it, so this test comes before
    // the two that explain an empty table.
    if (shownInvestors > 0 || (isProcessing && totalCount > 0))
        return TableContent::List;
    // Rows exist but none is shown, so the search or the score threshold hid them; this takes
    // precedence over an offer to research the queue.
    if (listedInvestors > 0)
        return TableContent::NoMatch;
    if (processedCount < totalCount && totalCount > 0)
        return TableContent::ReadyToResearch;
    return TableContent::Empty;
}

int fillerRows(qsizetype rowsAbove)
{
    // Never negative: once the rows above reach the minimum, no filler is added.
    return rowsAbove < minimumRows ? static_cast<int>(minimumRows - rowsAbove) : 0;
}

QString footerText(qsizetype shownInvestors, qsizetype listedInvestors, bool isScoreSortActive)
{
    // Hidden rows are reported first, so the "matched" wording below appears only when no listed
    // investor is left out.
    if (shownInvestors < listedInvestors)
        return QStringLiteral("Showing %1 of %2 in shortlist")
            .arg(CountText::grouped(shownInvestors), CountText::of(listedInvestors, QStringLiteral("investor"), QStringLiteral("investors")));
    return CountText::of(shownInvestors, isScoreSortActive ? QStringLiteral("matched investor") : QStringLiteral("investor"),
                         isScoreSortActive ? QStringLiteral("matched investors") : QStringLiteral("investors"))
        + QStringLiteral(" in shortlist");
}

QString readingText(qint64 read, std::optional<qint64> total)
{
    const QString line = QStringLiteral("Loading investors... %1").arg(CountText::grouped(read));
    // Rows stored meanwhile make the read pass the number counted at the start.
    if (total && *total >= read)
        return line + QStringLiteral(" of %1").arg(CountText::grouped(*total));
    return line + QStringLiteral(" read");
}

QString noMatchText(const QString &searchQuery, bool isThresholdActive)
{
    // Without a search text only the threshold can have hidden the rows, so isThresholdActive is
    // not consulted.
    if (searchQuery.isEmpty())
        return QStringLiteral("No investor in your shortlist reaches the score threshold.");
    const QString quoted = QStringLiteral("\u201C%1\u201D").arg(searchQuery);
    if (isThresholdActive)
        return QStringLiteral("No investor in your shortlist matches %1 and reaches the score threshold.").arg(quoted);
    return QStringLiteral("No investor in your shortlist matches %1.").arg(quoted);
}

} // namespace ShortlistStates
