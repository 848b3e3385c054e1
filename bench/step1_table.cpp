// Step one's visible list: 5,000 loaded investors against 1,000 researched profiles, worked out
// from scratch (every investor's fields checked, its link canonicalised and looked up) and the
// way the live table does when its researched set changes (keys kept from when rows arrived).
// The target is 10 ms.
#include "features/dashboard/RealTimeInvestorTableViewModel.h"
#include "models/UuidText.h"
#include "services/research/LinkedInLinkNormalizers.h"

#include <benchmark/benchmark.h>

namespace {

constexpr int tableInvestors = 5000;
constexpr int tableResearched = 1000;

QList<AngelInvestor> tableBenchInvestors()
{
    QList<AngelInvestor> investors;
    investors.reserve(tableInvestors);
    for (int index = 0; index < tableInvestors; ++index) {
        AngelInvestor investor;
        investor.id = UuidText::random();
        investor.name = QStringLiteral("Investor %1").arg(index);
        investor.primary_job_title = QStringLiteral("Partner");
        investor.description = QStringLiteral("Invests in climate hardware and farm technology.");
        investor.location_identifiers = QStringLiteral("Lisbon, Portugal");
        investor.location_group_identifiers = index % 17 == 0 ? QStringLiteral("N/A") : QStringLiteral("Europe");
        investor.linkedin = QStringLiteral("https://www.LinkedIn.com/in/investor-%1/?originalSubdomain=pt").arg(index);
        investors.append(investor);
    }
    return investors;
}

QSet<QString> tableBenchResearched()
{
    QSet<QString> links;
    for (int index = 0; index < tableResearched; ++index)
        links.insert(canonicalLinkedInURL(QStringLiteral("linkedin.com/in/investor-%1").arg(index * 5)));
    return links;
}

void BM_Step1VisibleInvestors(benchmark::State &state)
{
    const QList<AngelInvestor> investors = tableBenchInvestors();
    const QSet<QString> researched = tableBenchResearched();
    qsizetype shown = 0;
    for (auto _ : state) {
        const QList<AngelInvestor> visible = RealTimeInvestorTableViewModel::filteredInvestors(investors, researched);
        shown = visible.size();
        benchmark::DoNotOptimize(visible.constData());
    }
    state.counters["shown"] = static_cast<double>(shown);
}
BENCHMARK(BM_Step1VisibleInvestors)->Unit(benchmark::kMillisecond);

// The table's own path: each row's fields and link key are worked out once when its page
// arrives; a change of the researched set only looks the keys up again.
void BM_Step1VisibleInvestorsAfterResearchedSetChange(benchmark::State &state)
{
    const QList<AngelInvestor> investors = tableBenchInvestors();
    const QSet<QString> researched = tableBenchResearched();
    QList<RealTimeInvestorTableViewModel::RowVisibility> rows;
    for (const AngelInvestor &investor : investors)
        rows.append(RealTimeInvestorTableViewModel::rowVisibility(investor));
    qsizetype shown = 0;
    for (auto _ : state) {
        const QList<AngelInvestor> visible = RealTimeInvestorTableViewModel::visibleInvestors(investors, rows, researched);
        shown = visible.size();
        benchmark::DoNotOptimize(visible.constData());
    }
    state.counters["shown"] = static_cast<double>(shown);
}
BENCHMARK(BM_Step1VisibleInvestorsAfterResearchedSetChange)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
