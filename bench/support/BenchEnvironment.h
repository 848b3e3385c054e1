// What every app-side benchmark program sets up around its runs: settings and data in a
// throw-away folder (made before the application object, which reads them), the offscreen
// platform unless one is chosen, and Google Benchmark's command line.
#pragma once

#include <QTemporaryDir>

class BenchEnvironment
{
public:
    BenchEnvironment();

    // Runs the benchmarks the command line selects; 1 when it holds an unknown argument.
    static int runBenchmarks(int argc, char **argv);

private:
    QTemporaryDir m_home;
};
