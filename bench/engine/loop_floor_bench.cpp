// The floor under every figure: one turn of the benchmark library's own loop with nothing in it.
// Debian's google-benchmark is built without NDEBUG ("Library was built as DEBUG"); this is what
// that costs a measurement of a few nanoseconds (see bench/README.md).
#include <benchmark/benchmark.h>

namespace {

void BM_LoopFloor(benchmark::State& state) {
    int value = 0;
    for (auto _ : state) benchmark::DoNotOptimize(++value);
}
BENCHMARK(BM_LoopFloor)->Unit(benchmark::kNanosecond);

}  // namespace
