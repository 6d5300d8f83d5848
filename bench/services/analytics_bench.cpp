// Cost of one gameplay event through the dispatcher to engine analytics and the remote-config
// service, both ready: time on the calling thread and heap allocations per call (the whole
// program's, writer threads included). The stand-ins' file writes happen on their writer threads.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "bench/support/allocation_counter.h"
#include "engine/frame_loop.h"
#include "engine/log.h"
#include "engine/paths.h"
#include "services/analytic_service.h"
#include "services/do_on_main_thread.h"
#include "services/firebase_manager.h"
#include "services/standin/cloud_service.h"
#include "services/standin/engine_analytics.h"
#include "tests/support/temp_folder.h"

namespace {

using starhop::AnalyticService;

// The benchmark function is entered many times, over two benchmarks and their repetitions, but the
// services are set up only on the first entry. The static flag makes later calls return at once.
void StartServices() {
    static bool started = false;
    if (started) return;
    started = true;
    engine::FrameLoop::Reset();
    engine::SetLogToStderr(false);
    // Static, so that the folder lasts until the program ends: files are still being written there
    // long after this function has returned.
    static const engine::testing::TempFolder folder;
    engine::SetDataDirOverride(folder.path());
    starhop::standin::CloudService::Instance().Configure({});
    starhop::standin::EngineAnalytics::Instance().Configure({});
    starhop::DoOnMainThread::Instance().Initial();
    starhop::FirebaseManager& firebase = starhop::FirebaseManager::Instance();
    firebase.enableFirebaseAnalytic = true;
    firebase.Init();
    // The service becomes ready some time after Init, so its state is polled every millisecond.
    // The five-second limit keeps a start that never completes from hanging the program.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!firebase.IsFirebaseAnalyticInitSuccess() && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    engine::FrameLoop::Tick();
}

// The parameters are built once, before the measurement, so the figures cover handing over a
// finished event and not composing it. Both benchmarks send the same event and differ only in the
// debug-line switch.
void LogGameplayEvent(benchmark::State& state, bool debugLines) {
    StartServices();
    AnalyticService& analytics = AnalyticService::Instance();
    analytics.isShowDebugLog = debugLines;
    starhop::AnalyticParams params(3);
    params.Add("name", std::string("Space Walk"));
    params.Add("level", std::int32_t{4});
    params.Add("unlock", starhop::TypeSong::Ad);
    // A hundred unmeasured calls come first, so that buffers and other things set up on first use
    // are in place before the baseline is read.
    for (int i = 0; i < 100; ++i)
        analytics.LogEvent("song_start", params, starhop::ANALYTIC_MODULE::ALL_EXCLUDE_APPSFLYER);

    const std::uint64_t before = bench::AllocationCount();
    for (auto _ : state) {
        analytics.LogEvent("song_start", params, starhop::ANALYTIC_MODULE::ALL_EXCLUDE_APPSFLYER);
    }
    // The counter spans the whole program, so allocations made by writer threads during the loop
    // are divided among the calls too. 500 allocations over 250 calls would read as 2.
    state.counters["allocs_per_call"] = benchmark::Counter(static_cast<double>(bench::AllocationCount() - before) /
                                                           static_cast<double>(state.iterations()));
    // Flushing comes after the counter has been read; done earlier, its own allocations would be
    // charged to the calls.
    starhop::standin::CloudService::Instance().record().Flush();
    starhop::standin::EngineAnalytics::Instance().record().Flush();
}

void BM_LogEvent_TwoReadyBackEnds(benchmark::State& state) { LogGameplayEvent(state, false); }
void BM_LogEvent_TwoReadyBackEnds_DebugLines(benchmark::State& state) { LogGameplayEvent(state, true); }

// Nine repetitions are run and only their aggregates, such as mean, median and deviation, are
// printed, which evens out noise from the other threads.
BENCHMARK(BM_LogEvent_TwoReadyBackEnds)->Repetitions(9)->ReportAggregatesOnly(true);
BENCHMARK(BM_LogEvent_TwoReadyBackEnds_DebugLines)->Repetitions(9)->ReportAggregatesOnly(true);

}  // namespace

BENCHMARK_MAIN();
