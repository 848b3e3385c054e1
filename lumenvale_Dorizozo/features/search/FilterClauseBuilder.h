// Turns the investor search's filter state into the clauses every query of the directory
// applies (pages, counts, id lists), so the table, its count and a Match always agree. Every
// term enters a clause as a literal value through BackendFilter, never as query text.
#pragma once

#include "features/search/SavedFilterState.h"
#include "platform/backend/BackendFilter.h"
#include "platform/backend/BackendQuery.h"

#include <QList>
#include <QStringList>

class FilterClauseBuilder
{
public:
    // The funding band labels, in display order.
    static const QStringList &fundingBands();
    // The columns the global search text looks in.
    static const QStringList &searchTextColumns();

    // Each clause must hold for a row to match; an empty list matches every row.
    static QList<BackendFilter> build(const SavedFilterState &state);
    // No filter for no clause, the clause itself for one, all of them under allOf for several.
    static void apply(BackendQuery &query, const QList<BackendFilter> &clauses);
    // The clauses as the log shows them.
    static QString describe(const QList<BackendFilter> &clauses);
};
