// One main for every benchmark of the engine: each file registers its own.
#include <benchmark/benchmark.h>

BENCHMARK_MAIN();
