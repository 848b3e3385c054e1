// The investor rows the shortlist shows next, worked out against the rows it shows now: the rows
// and each one's height (a kept row keeps its own, a new or changed one is measured collapsed),
// and how the shown rows become them (runs removed, runs inserted, rows whose values changed), or
// a reset when that is not a short way. It reads no widget, so for a long shortlist it is made on
// a worker and only applied on the main thread.
#pragma once

#include "models/Investor.h"

#include <QList>

#include <utility>

struct ShortlistRowPlan
{
    // More rows removed and inserted than this and the list is reset: its place is gone anyway.
    static constexpr qsizetype longestMerge = 2000;
    // A list longer than this is reset when rows come or go; only changed rows keep its place.
    static constexpr qsizetype longestMovedList = 10000;
    // More runs removed and inserted than this and the list is reset: each run moves the rows
    // below it, so rows scattered through a long list cost a move of the list per row.
    static constexpr qsizetype mostRuns = 100;

    // The rows it was worked out against (shared, not copied), so that it is applied only to them.
    QList<Investor> shown;
    QList<int> shownHeights;
    QList<Investor> rows;
    QList<int> heights;
    bool reset = false;
    // Runs of shown rows, first and last, from the bottom up; then runs of new rows, first and
    // last by their place in rows, from the top down.
    QList<std::pair<qsizetype, qsizetype>> removed;
    QList<std::pair<qsizetype, qsizetype>> inserted;
    // Kept rows whose values differ, by their place in rows.
    QList<qsizetype> changed;

    static ShortlistRowPlan of(const QList<Investor> &shown, const QList<int> &shownHeights, const QList<Investor> &wanted);
    // Whether it was worked out against these rows.
    bool isFor(const QList<Investor> &rows, const QList<int> &heights) const;
};
