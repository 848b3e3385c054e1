// The CSV screen's imported investor table: 10,000 imported links set into the table and drawn
// once, and one research result arriving for a row while the table is shown. Bound: 100 ms for
// the first, and the update must touch one row without resetting the model.
#include "BenchEnvironment.h"
#include "features/csv/CSVInvestorTableModel.h"
#include "features/csv/CSVInvestorTableView.h"

#include <QApplication>

#include <benchmark/benchmark.h>

namespace {

constexpr int ImportedInvestorCount = 10000;

QList<CombinedProfileData> importedRows()
{
    QList<CombinedProfileData> rows;
    rows.reserve(ImportedInvestorCount);
    for (int index = 0; index < ImportedInvestorCount; ++index)
        rows << CombinedProfileData::forEntry(InvestorData::pending(QStringLiteral("https://www.linkedin.com/in/investor-%1").arg(index)));
    return rows;
}

void BM_ShowTenThousandImportedRows(benchmark::State &state)
{
    const QList<CombinedProfileData> rows = importedRows();
    for (auto _ : state) {
        CSVInvestorTableView table;
        table.resize(1200, 800);
        table.show();
        table.setRows(rows);
        benchmark::DoNotOptimize(table.grab());
    }
}

void BM_ResearchResultUpdatesOneRow(benchmark::State &state)
{
    QList<CombinedProfileData> rows = importedRows();
    CSVInvestorTableView table;
    table.resize(1200, 800);
    table.show();
    table.setRows(rows);
    int row = 0;
    for (auto _ : state) {
        SupabaseProfile result;
        result.name = QStringLiteral("Investor %1").arg(row);
        result.reason = QStringLiteral("Backs lab software");
        rows[row].supabaseData = result;
        table.setRows(rows);
        QCoreApplication::processEvents();
        row = (row + 1) % ImportedInvestorCount;
    }
}

} // namespace

BENCHMARK(BM_ShowTenThousandImportedRows)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ResearchResultUpdatesOneRow)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    BenchEnvironment environment;
    QApplication app(argc, argv);
    return BenchEnvironment::runBenchmarks(argc, argv);
}
