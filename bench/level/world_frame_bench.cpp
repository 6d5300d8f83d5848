// A song played by the autoplay bot with the level dressed and its effects running, as in the
// window: per frame the CPU time of the update plus gathering what to draw (batches, billboards,
// environment), the draw calls that makes, and heap allocations per frame once the level runs.
// The busiest frames are those of the fireworks at the finish; they are reported apart.
#ifdef STARHOP_WORLD_BENCH
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <memory>

#include "bench/level/level_bench_content.h"
#include "bench/support/allocation_counter.h"
#include "engine/frame_loop.h"
#include "engine/log.h"
#include "engine/particle_system.h"
#include "engine/paths.h"
#include "engine/player_prefs.h"
#include "engine/random.h"
#include "engine/scene_manager.h"
#include "game/headless/autoplay_bot.h"
#include "game/scene_registration.h"
#include "game/startup_objects.h"
#include "level/game_manager.h"
#include "level/player_controller.h"
#include "platform/sdl/world_draw_list.h"
#include "screens/canvas_controller.h"
#include "screens/player_progress_controller.h"
#include "tests/support/temp_folder.h"

namespace starhop {
namespace {

// The first 180 frames of a song (run 0 to 179) are played but enter no figure, so allocations and
// slow frames from the level's start do not colour the steady numbers.
constexpr std::int64_t kSettleFrames = 180;

// Sky, the two billboard passes, and one instanced call per batch in use.
int DrawCalls(const platform::sdl::WorldDrawList& list) {
    // Counting starts at 1 for the sky. With three opaque batches and one transparent batch in
    // use, additive billboards present and no blended ones, the result is 1 + 3 + 1 + 1 + 0 = 6.
    int calls = 1;
    for (const auto* batches : {&list.opaque(), &list.transparent()}) {
        // A batch can stay in the list with a count of 0; it draws nothing, so it must not add a
        // call.
        for (const auto& batch : *batches) calls += batch.count == 0 ? 0 : 1;
    }
    calls += list.additive().empty() ? 0 : 1;
    calls += list.blended().empty() ? 0 : 1;
    return calls;
}

// One benchmark iteration is a whole song, so the per-frame figures come from this function's own
// clock and counters rather than from the library's iteration time. Frames after the settling
// period fall into two groups, steady and closing, and the worst frame, the most draw calls and
// the most particles are taken over both.
void BM_DrawnLevelFrame(benchmark::State& state) {
    const LevelBenchContent bench(state);
    if (bench.content() == nullptr) return;
    const auto& content = bench.content();
    const auto quality = platform::sdl::QualityFor(static_cast<int>(state.range(0)));
    using Clock = std::chrono::steady_clock;
    double steadySeconds = 0, closingSeconds = 0, worstSeconds = 0;
    std::int64_t steadyFrames = 0, closingFrames = 0;
    std::uint64_t steadyAllocations = 0, gatherAllocations = 0;
    int mostCalls = 0;
    std::size_t mostParticles = 0;
    // Declared outside the loops so that one list serves every frame; a list made per frame would
    // charge its construction to the gathering.
    platform::sdl::WorldDrawList list;
    for (auto _ : state) {
        engine::FrameLoop::Reset();
        engine::ParticleSystem::SetSimulated(true, quality.particleShare);
        // A fixed seed starts each run from the same random state, which keeps runs comparable.
        engine::Random::InitState(1);
        RegisterScenes(content);
        EnsureSoundManager(content->catalogue);
        PlayerProgressController::SetMusicPlay(bench.LongestSong());
        AutoplayBot bot;
        engine::Input::SetSource(&bot);
        engine::SceneManager::LoadScene(kLevelScene);
        // One tick comes between loading the level and looking up the runner and the HUD, and it
        // lies outside the measurement.
        engine::FrameLoop::Tick();
        const PlayerController* runner = PlayerController::ins.Get();
        CanvasController& hud = CanvasController::Instance();
        bool closing = false;
        // The song normally ends when the HUD asks for the result. The limit of 20 * 60 * 60 =
        // 72000 frames, twenty minutes at 60 frames a second, stops a run in which that never
        // happens.
        for (std::int64_t run = 0; !hud.resultRequested && run < 20 * 60 * 60; ++run) {
            const std::uint64_t allocationsBefore = bench::AllocationCount();
            const auto started = Clock::now();
            engine::FrameLoop::Tick();
            const std::uint64_t afterUpdate = bench::AllocationCount();
            list.Gather(quality);
            // The clock is read right after Gather, before the counting below, so the bench's own
            // scan of the batches is not part of the frame time.
            const double seconds = std::chrono::duration<double>(Clock::now() - started).count();
            const std::uint64_t allocations = bench::AllocationCount() - allocationsBefore;
            // This sum needs its own settling check because it comes before the skip below. It
            // covers only what Gather allocated, while allocations also includes the tick. Here
            // closing still holds the answer from the previous frame, so the landing frame is
            // included.
            if (run >= kSettleFrames && !closing) gatherAllocations += bench::AllocationCount() - afterUpdate;
            if (run < kSettleFrames) continue;
            // Once set, closing stays set for the rest of the song, so a later jump flag cannot
            // move frames back to the steady group. Without a runner it stays false and every
            // frame counts as steady.
            if (!closing && runner != nullptr && !runner->isJump) closing = true;  // the last landing
            mostCalls = std::max(mostCalls, DrawCalls(list));
            mostParticles = std::max(mostParticles, list.additive().size() + list.blended().size());
            worstSeconds = std::max(worstSeconds, seconds);
            if (closing) {
                closingSeconds += seconds;
                ++closingFrames;
            } else {
                steadySeconds += seconds;
                steadyAllocations += allocations;
                ++steadyFrames;
            }
        }
        // The bot is local to this iteration, so the input must let go of its address before the
        // bot is destroyed.
        engine::Input::SetSource(nullptr);
        engine::FrameLoop::Reset();
    }
    engine::ParticleSystem::SetSimulated(false);
    // Dividing by at least 1 makes a group without frames report 0 instead of dividing by zero.
    // For example, 0.6 s over 300 frames gives 1000 * 0.6 / 300 = 2 ms.
    const auto perFrameMs = [](double seconds, std::int64_t frames) {
        return benchmark::Counter(1000 * seconds / static_cast<double>(std::max<std::int64_t>(frames, 1)));
    };
    state.counters["cpu_ms/frame"] = perFrameMs(steadySeconds, steadyFrames);
    state.counters["finish_cpu_ms/frame"] = perFrameMs(closingSeconds, closingFrames);
    state.counters["worst_cpu_ms"] = benchmark::Counter(1000 * worstSeconds);
    state.counters["draw_calls_max"] = benchmark::Counter(mostCalls);
    state.counters["particles_max"] = benchmark::Counter(static_cast<double>(mostParticles));
    state.counters["allocs/frame"] = benchmark::Counter(static_cast<double>(steadyAllocations) /
                                                        static_cast<double>(std::max<std::int64_t>(steadyFrames, 1)));
    // A total, not a per-frame average: a single allocation in a long song still shows as 1
    // instead of vanishing in the division.
    state.counters["gather_allocs"] = benchmark::Counter(static_cast<double>(gatherAllocations));
    state.counters["frames"] = benchmark::Counter(static_cast<double>(steadyFrames + closingFrames));
}
// The highest quality level (every effect, all particles) and the lowest.
BENCHMARK(BM_DrawnLevelFrame)->Arg(5)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
}  // namespace starhop
#endif
