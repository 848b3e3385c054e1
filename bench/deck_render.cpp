// A 40-page letter deck drawn to PNG slides as the labelling panel does: the time until the
// slides are ready, and the longest pause of the GUI thread's event loop meanwhile.
#include "BenchEnvironment.h"
#include "DeckFixtures.h"
#include "platform/PdfPageRenderer.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <algorithm>

namespace {

constexpr int DeckPages = 40;

QCoro::Task<> renderDeckInto(QByteArray pdf, qsizetype *slides, bool *done, QEventLoop *loop)
{
    const std::optional<QList<QByteArray>> pages = co_await PdfPageRenderer::renderPages(pdf);
    *slides = pages ? pages->size() : 0;
    *done = true;
    loop->quit();
}

void deckReadyToLabel(benchmark::State &state)
{
    const QByteArray pdf = DeckFixtures::deck(DeckPages);
    qint64 longestPauseMs = 0;
    qsizetype slides = 0;
    for (auto _ : state) {
        bool done = false;
        QEventLoop loop;
        QElapsedTimer sinceTick;
        sinceTick.start();
        QTimer ticks;
        ticks.setInterval(5);
        QObject::connect(&ticks, &QTimer::timeout, [&] {
            longestPauseMs = std::max(longestPauseMs, sinceTick.restart());
        });
        ticks.start();
        renderDeckInto(pdf, &slides, &done, &loop);
        if (!done)
            loop.exec();
    }
    state.counters["slides"] = double(slides);
    state.counters["longest_gui_pause_ms"] = double(longestPauseMs);
}

} // namespace

BENCHMARK(deckReadyToLabel)->Unit(benchmark::kMillisecond)->Iterations(3);

int main(int argc, char **argv)
{
    BenchEnvironment environment;
    QGuiApplication app(argc, argv);
    return BenchEnvironment::runBenchmarks(argc, argv);
}
