#include "BenchmarkRun.h"

#include <benchmark/benchmark.h>

int BenchmarkRun::runSelected(int argc, char **argv)
{
    // Takes the library's own flags out of argv, so whatever remains is unknown.
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
