/*
 * Compares the rows on show with the wanted ones by supabaseId() and decides between changing the
 * list in place and resetting it. Duplicate keys, a changed order among the kept rows, or too many
 * moves lead to a reset, in which every height is measured anew. Otherwise the plan holds the runs
 * to remove and insert, and a walk along both lists then finds the changed rows and carries over
 * the heights of unchanged ones. shownHeights must run parallel to shown.
 */
#include "features/shortlist/ShortlistRowPlan.h"

#include "features/shortlist/InvestorRowView.h"
#include "features/shortlist/RowMergeKeys.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <optional>

namespace {

QString keyOf(const Investor &row)
{
    return row.supabaseId();
}

// The runs of positions in rows whose keys the other side lacks.
template<typename Missing>
QList<std::pair<qsizetype, qsizetype>> runsOf(const QList<Investor> &rows, Missing missing)
{
    QList<std::pair<qsizetype, qsizetype>> runs;
    // Both ends of a run are inclusive: rows missing at 1, 2 and 4 give the runs (1, 2) and (4,
    // 4), which rowsIn() counts as three rows.
    for (qsizetype first = 0; first < rows.size(); ++first) {
        if (!missing(rows.at(first)))
            continue;
        qsizetype last = first;
        while (last + 1 < rows.size() && missing(rows.at(last + 1)))
            ++last;
        runs.append({first, last});
        first = last;
    }
    return runs;
}

qsizetype rowsIn(const QList<std::pair<qsizetype, qsizetype>> &runs)
{
    qsizetype count = 0;
    for (const auto &[first, last] : runs)
        count += last - first + 1;
    return count;
}

} // namespace

ShortlistRowPlan ShortlistRowPlan::of(const QList<Investor> &shown, const QList<int> &shownHeights, const QList<Investor> &wanted)
{
    ShortlistRowPlan plan;
    plan.shown = shown;
    plan.shownHeights = shownHeights;
    plan.rows = wanted;
    // The rows shown once more (a refresh that changed nothing): nothing to work out.
    if (wanted.isSharedWith(shown) || (wanted.isEmpty() && shown.isEmpty())) {
        plan.heights = shownHeights;
        return plan;
    }
    plan.heights.reserve(wanted.size());
    const InvestorRowView::MeasureFonts fonts;
    const std::optional<QHash<QString, qsizetype>> wantedPositions = RowMergeKeys::positionsByKey(wanted, &keyOf);
    // The order of the tests matters: wantedPositions is empty when two wanted rows share a key
    // and may be dereferenced only after that is ruled out. keptInOrder() also fails on duplicate
    // keys among the shown rows.
    plan.reset = shown.isEmpty() || !wantedPositions || !RowMergeKeys::keptInOrder(shown, *wantedPositions, &keyOf);
    QSet<QString> shownKeys;
    if (!plan.reset) {
        shownKeys.reserve(shown.size());
        for (const Investor &row : shown)
            shownKeys.insert(row.supabaseId());
        plan.removed = runsOf(shown, [&wantedPositions](const Investor &row) { return !wantedPositions->contains(row.supabaseId()); });
        // From the bottom up, removing one run leaves the positions of the runs still to be
        // removed valid.
        std::reverse(plan.removed.begin(), plan.removed.end());
        plan.inserted = runsOf(wanted, [&shownKeys](const Investor &row) { return !shownKeys.contains(row.supabaseId()); });
        const qsizetype moved = rowsIn(plan.removed) + rowsIn(plan.inserted);
        // Rows removed or inserted in place copy a list held elsewhere too: a long list is reset.
        const qsizetype runs = plan.removed.size() + plan.inserted.size();
        // With nothing moved, a list of 12000 rows is still updated in place; a single row added
        // to it causes a reset.
        plan.reset = moved > longestMerge || (moved > 0 && shown.size() > longestMovedList) || runs > mostRuns;
    }
    if (plan.reset) {
        plan.removed.clear();
        plan.inserted.clear();
        for (const Investor &row : wanted)
            plan.heights.append(InvestorRowView::collapsedHeight(row, fonts));
        return plan;
    }
    // The kept rows stand in the same order on both sides: walk them side by side.
    qsizetype shownAt = 0;
    for (qsizetype wantedAt = 0; wantedAt < wanted.size(); ++wantedAt) {
        const Investor &row = wanted.at(wantedAt);
        if (!shownKeys.contains(row.supabaseId())) {
            plan.heights.append(InvestorRowView::collapsedHeight(row, fonts));
            continue;
        }
        // This ends because the key is known to be among the shown rows and the kept rows share
        // one order; without that order it could run past the end.
        while (shown.at(shownAt).supabaseId() != row.supabaseId())
            ++shownAt;
        const bool same = shown.at(shownAt).hasSameValues(row);
        if (!same)
            plan.changed.append(wantedAt);
        plan.heights.append(same ? shownHeights.at(shownAt) : InvestorRowView::collapsedHeight(row, fonts));
        ++shownAt;
    }
    return plan;
}

bool ShortlistRowPlan::isFor(const QList<Investor> &rows, const QList<int> &heights) const
{
    // Compares the shared storage, not the values: a list with equal rows that was built
    // separately does not match.
    return shown.isSharedWith(rows) && shownHeights.isSharedWith(heights);
}
