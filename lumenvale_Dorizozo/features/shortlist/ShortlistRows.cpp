/*
 * Takes the shortlist from its inputs to the rows and plan to show, redoing only what the inputs
 * changed. ShortlistRows::of() compares them with the previous inputs, reuses or recomputes the
 * filtered rows and the count, then plans the step from the rows on show.
 */
#include "features/shortlist/ShortlistRows.h"

bool ShortlistInputs::sameRowsAs(const ShortlistInputs &other) const
{
    // Equal lists built separately count as different, which costs a new computation but spares
    // comparing every row.
    return investors.isSharedWith(other.investors) && placeholders.isSharedWith(other.placeholders);
}

bool ShortlistInputs::sameAs(const ShortlistInputs &other) const
{
    return sameRowsAs(other) && searchQuery == other.searchQuery && score.isScoreSortActive == other.score.isScoreSortActive
        && score.order == other.score.order && score.threshold == other.score.threshold && score.mode == other.score.mode;
}

ShortlistRows ShortlistRows::of(const ShortlistInputs &inputs, const ShortlistRows &previous, const QList<Investor> &shown,
                                const QList<int> &shownHeights)
{
    ShortlistRows rows;
    rows.inputs = inputs;
    rows.filtered = inputs.sameAs(previous.inputs) ? previous.filtered
                                                   : ShortlistFiltering::filteredInvestors(inputs.investors, inputs.placeholders,
                                                                                           inputs.searchQuery, inputs.score);
    // The count depends on the two lists alone, so a new search text or score setting leaves it
    // valid.
    rows.listed = inputs.sameRowsAs(previous.inputs) ? previous.listed : ShortlistFiltering::listedCount(inputs.investors, inputs.placeholders);
    // Made every time, since the rows on show may differ even when the inputs do not. Reused
    // filtered rows keep their storage, which lets the plan finish early if they are the ones
    // shown.
    rows.plan = ShortlistRowPlan::of(shown, shownHeights, rows.filtered);
    return rows;
}

ShortlistRows ShortlistRows::withoutPlan() const
{
    // Leaving the plan out also lets go of the shown rows and heights it holds.
    ShortlistRows kept;
    kept.inputs = inputs;
    kept.filtered = filtered;
    kept.listed = listed;
    return kept;
}
