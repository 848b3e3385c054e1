// Google Benchmark's command line and run, shared by the backend's benchmarks and the app's.
#pragma once

namespace BenchmarkRun {

// Runs the benchmarks the command line selects; 1 when it holds an unknown argument.
int runSelected(int argc, char **argv);

} // namespace BenchmarkRun
