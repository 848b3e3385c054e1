/*
 * Turns saved filter states into query clauses and checks them twice: as text, and by the rows
 * they select from a backend table. Each table case edits a fresh state, builds its clauses,
 * compares their description, then queries the four investors that are added before every test.
 * The text pins quoting and escaping, while the query shows that the backend reads that text as
 * meant. A further test looks only at the structure of the global search clause.
 */
#include "SearchFixture.h"

#include "features/search/FilterClauseBuilder.h"
#include "support/RunTask.h"

#include <QSet>

namespace {

// The clauses come by value, so the coroutine holds its own list while it is suspended. The client
// is a bare pointer and has to outlive the task.
QCoro::Task<BackendResult<QJsonArray>> selectNamesUnder(BackendClient *client, QList<BackendFilter> clauses)
{
    BackendQuery query(client, QStringLiteral("angel_investors"));
    query.select(QStringLiteral("name")).order(QStringLiteral("name"));
    FilterClauseBuilder::apply(query, clauses);
    co_return co_await query.selectAll();
}

struct ClauseCase
{
    const char *label;
    std::function<void(SavedFilterState &)> edit;
    QString text;
    QSet<QString> names;
};

const QString ada = QStringLiteral("Ada Smith, Jr.");
const QString bo = QStringLiteral("Bo Men's");
const QString celik = QStringLiteral("Çelik Ünal");
const QString dee = QStringLiteral("Dee Plain");
const QString hvac = QStringLiteral("Heating, Ventilation, and Air Conditioning");

class FilterClauseBuilderTest : public SearchFixture
{
protected:
    void SetUp() override
    {
        SearchFixture::SetUp();
        // The expected names depend on these values. Ada's 1000000 and Bo's 100000000 lie exactly
        // on funding band edges, and Çelik has no funding, so the band cases leave that row out.
        // Çelik also holds both investor types, which separates the angels-only case from the one
        // with both types.
        addInvestors({
            {{"name", ada}, {"primary_job_title", "Partner"}, {"description", "Backs (early) stage"},
             {"location_identifiers", "Paris, France"}, {"company_categories", "FinTech," + hvac},
             {"company_funding_total_usd", 1000000}, {"investor_type", "Individual/Angel"}},
            {{"name", bo}, {"primary_job_title", "Angel investor"},
             {"description", "100% committed_to * \"quotes\" \\ back"}, {"location_identifiers", "Berlin"},
             {"company_categories", "Men's Apparel"}, {"company_funding_total_usd", 100000000},
             {"investor_type", "Investment Partner"}},
            {{"name", celik}, {"primary_job_title", "Managing Director"}, {"location_identifiers", "İstanbul, Türkiye"},
             {"company_categories", "Apps"}, {"investor_type", "Individual/Angel, Investment Partner"}},
            {{"name", dee}, {"primary_job_title", "Analyst"}, {"description", "nothing special"},
             {"location_identifiers", "Austin"}, {"company_categories", "Energy"}, {"company_funding_total_usd", 500000},
             {"investor_type", "Family Office"}},
        });
    }

    // An empty set can mean no match or a failed query, so the result is checked first; otherwise
    // a broken request would satisfy a case that expects no rows. A set also leaves row order and
    // repeated names unchecked.
    QSet<QString> selectedNames(const QList<BackendFilter> &clauses)
    {
        const auto rows = runTask(selectNamesUnder(client.get(), clauses));
        EXPECT_TRUE(rows && rows->ok()) << (rows ? rows->error().description().toStdString() : "timed out");
        QSet<QString> names;
        if (rows && rows->ok())
            for (const QJsonValue &row : rows->value())
                names.insert(row.toObject().value(QStringLiteral("name")).toString());
        return names;
    }
};

// Puts one ticked child in an unticked group. Only the child should reach the clauses: France
// under Europe searches for France alone. The location case uses the same shape.
QList<HierarchicalFilter> industryTreeWith(const QString &group, const QString &industry)
{
    return {HierarchicalFilter(group, false, QList<HierarchicalFilter>{HierarchicalFilter(industry, true)})};
}

TEST_F(FilterClauseBuilderTest, EachFilterStateGivesItsClausesAndSelectsItsRows)
{
    // In these literals each backslash of the text is written twice. A typed % or _ gets a
    // backslash to stay literal in the LIKE pattern, and quoting the value doubles it; a typed
    // backslash therefore ends up as four. A typed * becomes _, which matches any one character,
    // because * is the wildcard here. Values with blanks, commas or parentheses are quoted, while
    // Men's stays bare.
    const ClauseCase cases[] = {
        {"nothing", [](SavedFilterState &) {}, QString(), {ada, bo, celik, dee}},
        {"angels only exclude partners",
         [](SavedFilterState &s) { s.isIndividualAngelSelected = true; },
         "and(investor_type.ilike.*Individual/Angel*,investor_type.not.ilike.\"*Investment Partner*\")", {ada}},
        {"both types",
         [](SavedFilterState &s) { s.isIndividualAngelSelected = s.isInvestmentPartnerSelected = true; },
         "or(investor_type.ilike.*Individual/Angel*,investor_type.ilike.\"*Investment Partner*\")", {ada, bo, celik}},
        {"partners only", [](SavedFilterState &s) { s.isInvestmentPartnerSelected = true; },
         "investor_type.ilike.\"*Investment Partner*\"", {bo, celik}},
        {"name with comma and dot, ticked and typed once",
         [](SavedFilterState &s) {
             // The same name is both ticked and typed, yet the text holds one condition: a
             // repeated value adds nothing.
             s.nameFilters = {ColumnFilter(true, "Smith, Jr.")};
             s.activeSearchNameFilters = {"Smith, Jr."};
         },
         "name.ilike.\"*Smith, Jr.*\"", {ada}},
        {"apostrophe", [](SavedFilterState &s) { s.searchQuery = "Men's"; },
         "or(name.ilike.*Men's*,description.ilike.*Men's*,primary_job_title.ilike.*Men's*,"
         "current_organization_name.ilike.*Men's*,company_name.ilike.*Men's*)",
         {bo}},
        {"percent and underscore are literal", [](SavedFilterState &s) { s.activeSearchRoleFilters = {"100% committed_to"}; },
         "or(primary_job_title.ilike.\"*100\\\\% committed\\\\_to*\",description.ilike.\"*100\\\\% committed\\\\_to*\")", {bo}},
        {"quotes, backslash and star",
         [](SavedFilterState &s) { s.activeSearchRoleFilters = {"to * \"quotes\" \\ back"}; },
         "or(primary_job_title.ilike.\"*to _ \\\"quotes\\\" \\\\\\\\ back*\",description.ilike.\"*to _ \\\"quotes\\\" "
         "\\\\\\\\ back*\")",
         {bo}},
        {"parentheses", [](SavedFilterState &s) { s.activeSearchRoleFilters = {"(early)"}; },
         "or(primary_job_title.ilike.\"*(early)*\",description.ilike.\"*(early)*\")", {ada}},
        {"non-ASCII in any case", [](SavedFilterState &s) { s.activeSearchNameFilters = {"ünal"}; },
         "name.ilike.*ünal*", {celik}},
        {"a country under its continent",
         [](SavedFilterState &s) { s.locationFilters = industryTreeWith("Europe", "France"); },
         "or(location_identifiers.ilike.*France*,location_group_identifiers.ilike.*France*,"
         "company_location_identifiers.ilike.*France*)",
         {ada}},
        {"category holding commas", [](SavedFilterState &s) { s.industryFilters = industryTreeWith("Other", hvac); },
         "company_categories.ilike.\"*Heating, Ventilation, and Air Conditioning*\"", {ada}},
        {"category with apostrophe and blanks", [](SavedFilterState &s) { s.industryFilters = industryTreeWith("Clothing", " Men's Apparel "); },
         "company_categories.ilike.\"*Men's Apparel*\"", {bo}},
        {"two funding bands at their edges",
         [](SavedFilterState &s) {
             // The unticked < $1M adds no condition, so Dee's 500000 stays out. Lower bounds are
             // inclusive and the upper one is exclusive; > $100M is also written as gte, so Bo's
             // exact 100000000 is in.
             s.fundingFilters = {ColumnFilter(true, "$1M - $10M"), ColumnFilter(false, "< $1M"), ColumnFilter(true, "> $100M")};
         },
         "or(and(company_funding_total_usd.gte.1000000,company_funding_total_usd.lt.10000000),"
         "company_funding_total_usd.gte.100000000)",
         {ada, bo}},
        {"several clauses all hold",
         [](SavedFilterState &s) {
             // No row passes everything: Dee's 500000 is under the limit but belongs to a family
             // office, and Ada, the one angel who is not also a partner, has 1000000, which
             // lt.1000000 rejects.
             s.searchQuery = "a";
             s.isIndividualAngelSelected = true;
             s.fundingFilters = {ColumnFilter(true, "< $1M")};
         },
         "and(company_funding_total_usd.lt.1000000,or(name.ilike.*a*,description.ilike.*a*,primary_job_title.ilike.*a*,"
         "current_organization_name.ilike.*a*,company_name.ilike.*a*),investor_type.ilike.*Individual/Angel*,"
         "investor_type.not.ilike.\"*Investment Partner*\")",
         {}},
    };
    for (const ClauseCase &testCase : cases) {
        SavedFilterState state;
        testCase.edit(state);
        const QList<BackendFilter> clauses = FilterClauseBuilder::build(state);
        EXPECT_EQ(FilterClauseBuilder::describe(clauses), testCase.text) << testCase.label;
        EXPECT_EQ(selectedNames(clauses), testCase.names) << testCase.label;
    }
}

TEST_F(FilterClauseBuilderTest, GlobalSearchIsOneAnyOfOverTheFiveSearchTextColumns)
{
    SavedFilterState state;
    // A single blank still counts as a search and gives a clause, unlike the untouched state in
    // the table above, whose text is empty.
    state.searchQuery = QStringLiteral(" ");
    const QList<BackendFilter> clauses = FilterClauseBuilder::build(state);
    ASSERT_EQ(clauses.size(), 1);
    ASSERT_TRUE(clauses.first().isGroup());
    QStringList columns;
    for (const BackendFilter &member : clauses.first().members())
        columns.append(member.column());
    // Lists compare in order, so the members have to follow the column order too.
    EXPECT_EQ(columns, FilterClauseBuilder::searchTextColumns());
}

} // namespace
