// The search screen's table with 5,000 investors loaded and the matching animation running:
// painting the visible rows while scrolling (one frame per run, offscreen), and appending a
// page of 100 rows (from the page's request until it is drawn; the same run with the page joining
// a list the table does not show gives what the request and the animation's frames meanwhile
// cost, so the difference is the table's share of the append; the page's fit read follows in the
// next event-loop turn). Bounds: 8 ms a frame, 5 ms an append.
#include "BenchEnvironment.h"
#include "SignedInDirectory.h"
#include "TaskCompletion.h"
#include "features/search/ExploreInvestorsScreenViewModel.h"
#include "features/search/GlobalProcessingAnimation.h"
#include "features/search/InvestorTableSection.h"
#include "platform/DelayScale.h"

#include <QApplication>
#include <QScrollBar>
#include <QTableView>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

constexpr int TableDirectorySize = 8000;
constexpr int TableLoadedRows = 5000;

// The directory, the server and a signed-in client, made once for all runs.
SignedInDirectory &tableDirectory()
{
    static SignedInDirectory directory(TableDirectorySize, QStringLiteral("table@example.com"));
    return directory;
}

void loadRows(ExploreInvestorsViewModel &model, int rows)
{
    TaskCompletion::finish(model.loadInvestors());
    while (model.investors().size() < rows)
        TaskCompletion::finish(model.loadMoreInvestors());
}

// A screen with its table on 5,000 rows, the animation running.
struct LoadedTable
{
    ExploreInvestorsScreenViewModel screen{tableDirectory().searchContext()};
    InvestorTableSection section{&screen};

    LoadedTable()
    {
        section.resize(1440, 900);
        section.show();
        loadRows(screen.model(), TableLoadedRows);
        QCoreApplication::processEvents();
        GlobalProcessingAnimation::shared().startAnimation();
    }
    ~LoadedTable() { GlobalProcessingAnimation::shared().stopAnimation(); }

    // The fit reads asked for so far answered and the rows drawn: the table as it stands when
    // the user scrolls on.
    void settle()
    {
        while (!screen.fitCache().isSettled())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        section.table()->viewport()->repaint();
    }
};

void paintWhileScrolling(benchmark::State &state)
{
    DelayScale::setFactor(0.001);
    LoadedTable table;
    QTableView *view = table.section.table();
    QScrollBar *bar = view->verticalScrollBar();
    int step = 0;
    for (auto _ : state) {
        bar->setValue((step++ * 37) % bar->maximum());
        view->viewport()->repaint();
    }
    state.counters["rows"] = double(table.screen.rowCount());
}

// Each run drops the last page (not timed) and loads it again. The table is on screen with its
// animation running either way; only with argument 1 does it show the list the page joins.
void appendPage(benchmark::State &state)
{
    DelayScale::setFactor(0.001);
    const bool tableShowsList = state.range(0) == 1;
    LoadedTable table;
    std::unique_ptr<ExploreInvestorsViewModel> bare;
    if (!tableShowsList) {
        bare = std::make_unique<ExploreInvestorsViewModel>(tableDirectory().searchContext());
        loadRows(*bare, TableLoadedRows);
    }
    ExploreInvestorsViewModel &model = tableShowsList ? table.screen.model() : *bare;
    for (auto _ : state) {
        state.PauseTiming();
        QSet<QUuid> last;
        for (qsizetype index = model.investors().size() - ExploreInvestorsViewModel::pageSize; index < model.investors().size(); ++index)
            last.insert(model.investors().at(index).id);
        model.excludeInvestors(last);
        QCoreApplication::processEvents();
        table.settle();
        state.ResumeTiming();
        TaskCompletion::finish(model.loadMoreInvestors());
        table.section.table()->viewport()->repaint();
    }
    state.counters["rows"] = double(model.investors().size());
}

} // namespace

BENCHMARK(paintWhileScrolling)->Unit(benchmark::kMillisecond);
// Argument: 0 the page joins a list of its own, 1 the list the table shows.
BENCHMARK(appendPage)->Arg(0)->Arg(1)->Iterations(20)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    BenchEnvironment environment;
    QApplication app(argc, argv);
    return BenchEnvironment::runBenchmarks(argc, argv);
}
