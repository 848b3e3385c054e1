// The rows the shortlist shows for its inputs (the loaded investors, the placeholders, the search
// text and the score settings): filtered, sorted, counted and worked out against the rows shown
// (ShortlistRowPlan). A long shortlist is worked out on a worker; what the last inputs gave is
// kept, so a refresh whose inputs did not change filters nothing again.
#pragma once

#include "features/shortlist/ShortlistFiltering.h"
#include "features/shortlist/ShortlistRowPlan.h"
#include "models/Investor.h"

#include <QList>
#include <QString>

struct ShortlistInputs
{
    QList<Investor> investors;
    QList<Investor> placeholders;
    QString searchQuery;
    ShortlistFiltering::ScoreSettings score;

    // Longer shortlists are worked out on a worker: sorting and measuring them held the window.
    static constexpr qsizetype longShortlist = 10000;
    bool isLong() const { return investors.size() + placeholders.size() > longShortlist; }
    // The same rows to filter (the same lists, shared) the same way.
    bool sameAs(const ShortlistInputs &other) const;
    bool sameRowsAs(const ShortlistInputs &other) const;
};

struct ShortlistRows
{
    ShortlistInputs inputs;
    QList<Investor> filtered;
    // The rows there are to show before the search and the score threshold.
    qsizetype listed = 0;
    ShortlistRowPlan plan;

    // previous: what the inputs shown last gave, reused where these inputs are the same.
    static ShortlistRows of(const ShortlistInputs &inputs, const ShortlistRows &previous, const QList<Investor> &shown,
                            const QList<int> &shownHeights);
    // What the rows leave to keep for the next refresh, without the plan.
    ShortlistRows withoutPlan() const;
};
