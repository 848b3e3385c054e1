// The research queue's paths that grow with the user's lists, at 10,000 entries: a 10,000-row
// CSV file imported into a 10,000-entry queue (bound: 200 ms), reconciling 10,000 queued links
// with 10,000 researched rows in hand (bound: 200 ms), and one status change on a 10,000-entry
// queue (bound: 20 ms, one write). The store writes to a throw-away settings folder.
#include "BenchEnvironment.h"
#include "models/UuidText.h"
#include "platform/SystemLog.h"
#include "services/research/CSVUploadViewModel.h"
#include "services/research/CsvColumnLinks.h"
#include "services/research/ResearchQueueStore.h"
#include "support/ConsoleCapture.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

constexpr int EntryCount = 10000;

QString benchLink(const QString &kind, int index)
{
    return QStringLiteral("https://www.linkedin.com/in/%1-%2").arg(kind).arg(index);
}

QList<InvestorData> queueOf(const QString &kind)
{
    QList<InvestorData> entries;
    entries.reserve(EntryCount);
    for (int index = 0; index < EntryCount; ++index)
        entries.append(InvestorData::pending(benchLink(kind, index)));
    return entries;
}

struct BenchAccount
{
    QUuid user = UuidText::random();
    ResearchQueueStore store{[this] { return std::optional<QUuid>(user); }};
};

void BM_CsvImportIntoFullQueue(benchmark::State &state)
{
    QTemporaryDir dir;
    QByteArray csv = "Name,LinkedIn\n";
    for (int index = 0; index < EntryCount; ++index)
        csv += QStringLiteral("Investor %1,%2\n").arg(index).arg(benchLink(QStringLiteral("imported"), index)).toUtf8();
    QFile file(dir.filePath(QStringLiteral("links.csv")));
    file.open(QIODevice::WriteOnly);
    file.write(csv);
    file.close();
    const QUrl url = QUrl::fromLocalFile(file.fileName());

    BenchAccount account;
    CSVUploadViewModel viewModel(account.store, nullptr);
    const QList<InvestorData> queued = queueOf(QStringLiteral("queued"));
    for (auto _ : state) {
        state.PauseTiming();
        account.store.replaceAll(queued);
        account.store.replaceCombinedProfiles({});
        state.ResumeTiming();
        ConsoleCapture quiet;
        CsvColumnLinks links = CsvColumnLinks::fromContents(CsvLinkFile::read(url), 1);
        benchmark::DoNotOptimize(viewModel.appendImportedLinks(links));
    }
    state.counters["queued_after"] = static_cast<double>(account.store.entries().size());
}

void BM_ReconcileTenThousandLinks(benchmark::State &state)
{
    BenchAccount account;
    CSVUploadViewModel viewModel(account.store, nullptr);
    QList<SupabaseProfile> rows;
    rows.reserve(EntryCount);
    for (int index = 0; index < EntryCount; ++index) {
        SupabaseProfile row;
        row.id = UuidText::lower(UuidText::random());
        // Every other queued link is researched in full, a quarter only in part.
        row.profile_url = benchLink(QStringLiteral("queued"), index * 2).toUpper() + QLatin1Char('/');
        row.reason = QStringLiteral("Fits the company");
        if (index % 2 == 0)
            row.linkedin_connection_request = QStringLiteral("Hello");
        rows.append(row);
    }
    const QList<InvestorData> queued = queueOf(QStringLiteral("queued"));
    for (auto _ : state) {
        state.PauseTiming();
        account.store.replaceAll(queued);
        state.ResumeTiming();
        ConsoleCapture quiet;
        viewModel.applyResearchedProfiles(rows);
    }
    state.counters["queued_after"] = static_cast<double>(account.store.entries().size());
}

void BM_StatusChangeOnFullQueue(benchmark::State &state)
{
    BenchAccount account;
    account.store.replaceAll(queueOf(QStringLiteral("queued")));
    int index = 0;
    for (auto _ : state) {
        const QString link = benchLink(QStringLiteral("queued"), (index++ * 7919) % EntryCount);
        benchmark::DoNotOptimize(account.store.setStatus(link, ConnectionStatus::Processing));
        // Each change saves the whole queue on the writer's worker: saved before the next, so that
        // thousands of iterations do not pile up thousands of saves in memory.
        state.PauseTiming();
        ResearchQueueStore::waitUntilSaved();
        state.ResumeTiming();
    }
}

BENCHMARK(BM_CsvImportIntoFullQueue)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReconcileTenThousandLinks)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StatusChangeOnFullQueue)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    // The store writes to the environment's throw-away settings folder.
    BenchEnvironment environment;
    QCoreApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("lumenvale"));
    QCoreApplication::setApplicationName(QStringLiteral("Dorizozo"));
    SystemLog::shared().setSyslogEnabled(false);
    return BenchEnvironment::runBenchmarks(argc, argv);
}
