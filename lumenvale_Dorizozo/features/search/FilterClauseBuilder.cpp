/*
 * Translates the saved filter state into backend clauses. Values chosen within one filter are
 * alternatives joined by anyOf, while the separate filters must all hold together. build()
 * assembles the groups in a fixed sequence and a filter with nothing selected adds no clause, so
 * an empty state yields an empty list. That list then goes to apply(), which puts it on a query,
 * and to describe(), which renders it as text; both join several clauses with allOf and must stay
 * in step for the text to reflect the query.
 */
#include "features/search/FilterClauseBuilder.h"

#include "models/IndustryTable.h"

#include <QSet>

#include <optional>

namespace {

const QStringList roleColumnsOfClauseBuilder = {QStringLiteral("primary_job_title"), QStringLiteral("description")};
const QStringList locationColumnsOfClauseBuilder = {QStringLiteral("location_identifiers"),
                                                    QStringLiteral("location_group_identifiers"),
                                                    QStringLiteral("company_location_identifiers")};
const QString fundingColumnOfClauseBuilder = QStringLiteral("company_funding_total_usd");

// One clause for a group of parts: the part itself, or anyOf for several.
void appendClauseGroup(QList<BackendFilter> &clauses, const QList<BackendFilter> &parts)
{
    // An empty group falls through both branches, so an unused filter places no restriction on the
    // rows.
    if (parts.size() == 1)
        clauses.append(parts.first());
    else if (parts.size() > 1)
        clauses.append(BackendFilter::anyOf(parts));
}

// A term matches when at least one of the columns contains it. The columns list is expected to
// hold at least one name.
BackendFilter containsInAnyColumn(const QStringList &columns, const QString &term)
{
    QList<BackendFilter> members;
    for (const QString &column : columns)
        members.append(BackendFilter::containsText(column, term));
    return BackendFilter::anyOf(members);
}

// Terms with repeats reduced to their first occurrence.
QStringList distinctClauseTerms(const QStringList &terms)
{
    QStringList distinct;
    // The set answers the repeat check while the list keeps the order. The comparison is exact, so
    // "CEO" and "ceo" both remain.
    QSet<QString> seen;
    for (const QString &term : terms)
        if (!seen.contains(term)) {
            seen.insert(term);
            distinct.append(term);
        }
    return distinct;
}

// Maps a band label to its amount range, or to nothing for a label that is not in the table. Lower
// bounds are inclusive and upper bounds exclusive, so neighbouring bands never overlap: 10000000
// belongs to "$10M - $50M" and not to "$1M - $10M".
std::optional<BackendFilter> fundingBandClause(const QString &band)
{
    const QString &column = fundingColumnOfClauseBuilder;
    const auto between = [&column](qint64 from, qint64 to) {
        return BackendFilter::allOf({BackendFilter::gte(column, from), BackendFilter::lt(column, to)});
    };
    // The labels are matched by position, so reordering fundingBands() without reordering these
    // branches would attach the wrong amounts to them.
    const QStringList &bands = FilterClauseBuilder::fundingBands();
    if (band == bands.at(0))
        return BackendFilter::lt(column, qint64(1000000));
    if (band == bands.at(1))
        return between(1000000, 10000000);
    if (band == bands.at(2))
        return between(10000000, 50000000);
    if (band == bands.at(3))
        return between(50000000, 100000000);
    if (band == bands.at(4))
        return BackendFilter::gte(column, qint64(100000000));
    return std::nullopt;
}

} // namespace

const QStringList &FilterClauseBuilder::fundingBands()
{
    static const QStringList bands = {QStringLiteral("< $1M"), QStringLiteral("$1M - $10M"), QStringLiteral("$10M - $50M"),
                                      QStringLiteral("$50M - $100M"), QStringLiteral("> $100M")};
    return bands;
}

const QStringList &FilterClauseBuilder::searchTextColumns()
{
    static const QStringList columns = {QStringLiteral("name"), QStringLiteral("description"),
                                        QStringLiteral("primary_job_title"), QStringLiteral("current_organization_name"),
                                        QStringLiteral("company_name")};
    return columns;
}

QList<BackendFilter> FilterClauseBuilder::build(const SavedFilterState &state)
{
    QList<BackendFilter> clauses;

    QList<BackendFilter> names;
    // Ticked values and added search terms are merged before repeats are dropped, so a name
    // present in both lists gives a single clause.
    for (const QString &term : distinctClauseTerms(ColumnFilter::activeValues(state.nameFilters) + state.activeSearchNameFilters))
        names.append(BackendFilter::containsText(QStringLiteral("name"), term));
    appendClauseGroup(clauses, names);

    QList<BackendFilter> roles;
    // Two levels of alternatives meet here: each term may match in either role column, and any one
    // of the terms is enough.
    for (const QString &term : distinctClauseTerms(ColumnFilter::activeValues(state.roleFilters) + state.activeSearchRoleFilters))
        roles.append(containsInAnyColumn(roleColumnsOfClauseBuilder, term));
    appendClauseGroup(clauses, roles);

    QList<BackendFilter> places;
    for (const QString &term :
         distinctClauseTerms(HierarchicalFilter::selectedTerms(state.locationFilters) + state.activeSearchLocationFilters))
        places.append(containsInAnyColumn(locationColumnsOfClauseBuilder, term));
    appendClauseGroup(clauses, places);

    QList<BackendFilter> categories;
    for (const QString &category : HierarchicalFilter::selectedTerms(state.industryFilters))
        categories.append(BackendFilter::containsText(QStringLiteral("company_categories"), IndustryTable::trimmedName(category)));
    appendClauseGroup(clauses, categories);

    QList<BackendFilter> funding;
    // Labels without a known range are skipped. If none of the active labels has one, the funding
    // group stays empty and does not narrow the result.
    for (const QString &band : ColumnFilter::activeValues(state.fundingFilters))
        if (const std::optional<BackendFilter> clause = fundingBandClause(band))
            funding.append(*clause);
    appendClauseGroup(clauses, funding);

    // The search text is used whole, as one term: "seed fund" has to appear as that phrase in one
    // of the columns, not as two separate words.
    if (!state.searchQuery.isEmpty())
        clauses.append(containsInAnyColumn(searchTextColumns(), state.searchQuery));

    const BackendFilter angels = BackendFilter::containsText(QStringLiteral("investor_type"), QStringLiteral("Individual/Angel"));
    const BackendFilter partners = BackendFilter::containsText(QStringLiteral("investor_type"), QStringLiteral("Investment Partner"));
    QList<BackendFilter> types;
    if (state.isIndividualAngelSelected)
        types.append(angels);
    if (state.isInvestmentPartnerSelected)
        types.append(partners);
    appendClauseGroup(clauses, types);
    // The type column is matched by contained text, so a row naming both types would pass the
    // angel clause. With only angels selected, this extra clause removes such rows. With only
    // partners selected they stay, with both selected either type is enough, and with neither
    // there is no type clause.
    if (state.isIndividualAngelSelected && !state.isInvestmentPartnerSelected)
        clauses.append(partners.negated());
    return clauses;
}

void FilterClauseBuilder::apply(BackendQuery &query, const QList<BackendFilter> &clauses)
{
    if (clauses.size() == 1)
        query.filter(clauses.first());
    else if (clauses.size() > 1)
        query.filter(BackendFilter::allOf(clauses));
}

QString FilterClauseBuilder::describe(const QList<BackendFilter> &clauses)
{
    if (clauses.isEmpty())
        return {};
    if (clauses.size() == 1)
        return clauses.first().nested();
    return BackendFilter::allOf(clauses).nested();
}
