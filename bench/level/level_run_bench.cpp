// A three-minute song played by the autoplay bot headless at the fixed 60 frames per second:
// simulated frames per second, heap allocations per frame once the level runs (from a few
// seconds in, when pools and tables are filled, to the last landing; the closing fireworks,
// events and stored result are counted apart), peak memory.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <cstdint>
#include <filesystem>
#include <memory>

#include "bench/level/level_bench_content.h"
#include "bench/support/allocation_counter.h"
#include "engine/frame_loop.h"
#include "engine/log.h"
#include "engine/paths.h"
#include "engine/player_prefs.h"
#include "engine/random.h"
#include "engine/scene_manager.h"
#include "game/headless/autoplay_bot.h"
#include "game/scene_registration.h"
#include "game/startup_objects.h"
#include "level/game_manager.h"
#include "level/player_controller.h"
#include "screens/canvas_controller.h"
#include "screens/player_progress_controller.h"
#include "tests/support/temp_folder.h"

namespace starhop {
namespace {

constexpr std::int64_t kSettleFrames = 180;  // the first seconds fill the pools and tables

void BM_BotPlaysThreeMinuteSong(benchmark::State& state) {
    const LevelBenchContent bench(state);
    if (bench.content() == nullptr) return;
    const auto& content = bench.content();
    const int song = bench.LongestSong();
    std::int64_t frames = 0;
    std::int64_t steadyFrames = 0;
    std::uint64_t steadyAllocations = 0;
    std::uint64_t closingAllocations = 0;
    bool completed = true;
    for (auto _ : state) {
        state.PauseTiming();
        engine::FrameLoop::Reset();
        engine::Random::InitState(1);
        RegisterScenes(content);
        EnsureSoundManager(content->catalogue);
        PlayerProgressController::SetMusicPlay(song);
        AutoplayBot bot;
        engine::Input::SetSource(&bot);
        engine::SceneManager::LoadScene(kLevelScene);
        engine::FrameLoop::Tick();
        state.ResumeTiming();
        std::int64_t run = 0;
        std::int64_t lastLanding = 0;
        std::uint64_t before = 0;
        std::uint64_t atLastLanding = 0;
        const PlayerController* runner = PlayerController::ins.Get();
        CanvasController& hud = CanvasController::Instance();
        while (!hud.resultRequested && run < 20 * 60 * 60) {
            const std::uint64_t beforeFrame = bench::AllocationCount();
            if (run == kSettleFrames) before = beforeFrame;
            engine::FrameLoop::Tick();
            ++run;
            // The frame of the last landing starts the closing sequence.
            if (lastLanding == 0 && run > kSettleFrames && runner != nullptr && !runner->isJump) {
                lastLanding = run - 1;
                atLastLanding = beforeFrame;
            }
        }
        const std::uint64_t after = bench::AllocationCount();
        state.PauseTiming();
        completed = completed && GameManager::Instance().outcome == "complete";
        frames += run;
        steadyFrames += lastLanding - kSettleFrames;
        steadyAllocations += atLastLanding - before;
        closingAllocations += after - atLastLanding;
        engine::Input::SetSource(nullptr);
        engine::FrameLoop::Reset();
        state.ResumeTiming();
    }
    if (!completed) state.SkipWithError("the bot did not complete the song");
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    state.counters["frames/s"] = benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kIsRate);
    state.counters["frames/run"] =
        benchmark::Counter(static_cast<double>(frames) / static_cast<double>(state.iterations()));
    state.counters["allocs/frame"] = benchmark::Counter(static_cast<double>(steadyAllocations) /
                                                        static_cast<double>(std::max<std::int64_t>(steadyFrames, 1)));
    state.counters["closing_allocs/run"] =
        benchmark::Counter(static_cast<double>(closingAllocations) / static_cast<double>(state.iterations()));
    state.counters["peakRSS_MiB"] = benchmark::Counter(static_cast<double>(usage.ru_maxrss) / 1024.0);
}
BENCHMARK(BM_BotPlaysThreeMinuteSong)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
}  // namespace starhop
