// Raising a listener list of four one-argument service callbacks; reports the heap allocations
// per raise beside the cost (the ad lists are measured in bench/ads).
#include <benchmark/benchmark.h>

#include <cstdint>

#include "bench/support/allocation_counter.h"
#include "engine/listener_list.h"

namespace {

void BM_RaiseServiceCallbacks(benchmark::State& state) {
    engine::ListenerList<bool> list;
    int calls = 0;
    for (int i = 0; i < 4; ++i) list.Add([&calls](bool ok) { calls += ok ? 1 : 0; });
    const std::uint64_t before = bench::AllocationCount();
    for (auto _ : state) {
        list.Raise(true);
        benchmark::DoNotOptimize(calls);
    }
    state.counters["allocs/raise"] = benchmark::Counter(static_cast<double>(bench::AllocationCount() - before) /
                                                        static_cast<double>(state.iterations()));
}
BENCHMARK(BM_RaiseServiceCallbacks);

}  // namespace
