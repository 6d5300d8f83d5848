// The advertising stack must cost a running level nothing: a frame with the mediator, the
// stand-in network, the pacing and the cross-promotion manager alive and idle, and the raise of
// a provider notification. Reported per iteration: time and heap allocations.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "ads/ad_event.h"
#include "ads/ad_helper.h"
#include "ads/ad_services.h"
#include "ads/ads_iron_source.h"
#include "ads/ads_setting_manager.h"
#include "ads/cross_promotion/in_house_cross_promotion_helper.h"
#include "ads/cross_promotion/java_bridge.h"
#include "bench/support/allocation_counter.h"
#include "engine/frame_loop.h"
#include "engine/game_object.h"
#include "engine/log.h"
#include "engine/paths.h"
#include "tests/support/temp_folder.h"

namespace {

// Sets up the whole advertising stack, lets it settle, then times bare frames with nothing
// requested from it, so the figures show its idle cost.
void IdleFrameWithAds(benchmark::State& state) {
    engine::FrameLoop::Reset();
    engine::SetLogToStderr(false);
    // Gives the run its own data folder. It is declared before the components are made and lives
    // until the function returns.
    const engine::testing::TempFolder data;
    engine::SetDataDirOverride(data.path());
    // Empty hooks, so that analytics work doesn't end up in the measurement. The cast in the last
    // one gives the lambda the pointer return type; a bare nullptr would deduce std::nullptr_t.
    starhop::AdServices::Install(
        {.logEvent = [](const std::string&, const starhop::AdEventParams*) {},
         .addCount = [](starhop::AdCounter) {},
         .setUid = [](const std::string&) {},
         .buildSettings = [] { return starhop::AdsBuildSettings{}; },
         .userPropertiesTracker = [] { return static_cast<starhop::UserPropertiesTracker*>(nullptr); }});
    starhop::standin::AdNetworkConfig network;
    network.rewardedVideo.availability = {{0.0, true}};
    starhop::AdsIronSource::SetStandInConfigOverride(network);
    starhop::standin::JavaBridge::SetAdvertisingIdentifier("bench-id");
    engine::GameObject& holder = engine::GameObject::Create("Ads");
    holder.AddComponent<starhop::AdHelper>().Initialize("bench-key", nullptr);
    holder.AddComponent<starhop::AdsSettingManager>();
    starhop::InHouseCrossPromotionHelper::Instance().Initialize();
    engine::FrameLoop::RunFrames(600);  // start-up done, preload answered, plug-in activated

    // Read after the warm-up frames, so allocations made during set-up don't count.
    const std::uint64_t before = bench::AllocationCount();
    for (auto _ : state) engine::FrameLoop::Tick();
    // An average over all iterations: 3 allocations in 1000 frames show as 0.003, so even a rare
    // one is visible as a value above zero.
    state.counters["allocs/frame"] = benchmark::Counter(static_cast<double>(bench::AllocationCount() - before) /
                                                        static_cast<double>(state.iterations()));
    engine::FrameLoop::Reset();
    // These were set through static calls and would outlast this function, so they are undone here
    // for whatever runs next in the process.
    starhop::AdsIronSource::SetStandInConfigOverride(std::nullopt);
    starhop::AdServices::Uninstall();
    starhop::standin::JavaBridge::Reset();
}
BENCHMARK(IdleFrameWithAds);

// Measures raising an event with four subscribers; one raise adds 4 to the counter.
void RaiseNotification(benchmark::State& state) {
    starhop::AdEvent event;
    int calls = 0;
    // Subscribed before the allocation count is read, so the cost of adding handlers stays out of
    // the result.
    for (int i = 0; i < 4; ++i) event += [&calls] { ++calls; };
    const std::uint64_t before = bench::AllocationCount();
    for (auto _ : state) {
        event.Raise();
        // Keeps the compiler from treating the handlers' increments as dead work and removing
        // them.
        benchmark::DoNotOptimize(calls);
    }
    // Set-up is already excluded, so what shows here comes from the timed loop itself.
    state.counters["allocs/raise"] = benchmark::Counter(static_cast<double>(bench::AllocationCount() - before) /
                                                        static_cast<double>(state.iterations()));
}
BENCHMARK(RaiseNotification);

}  // namespace

BENCHMARK_MAIN();
