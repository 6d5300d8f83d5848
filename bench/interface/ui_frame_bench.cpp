// One frame of a standing screen: the engine's frame (widgets' updates, the scroll view, layout
// queries) and the interface's submission (UiBatch: every widget's pictures and glyphs in one
// vertex list, which the renderer sends in a few runs). Reports quads, draw calls, the screens
// of pixels shaded and heap allocations per frame (should be 0), on the song list with 40 and
// 5,000 songs and on the result panel.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>

#include "bench/support/allocation_counter.h"
#include "engine/frame_loop.h"
#include "engine/game_object.h"
#include "engine/input.h"
#include "engine/log.h"
#include "engine/scene_manager.h"
#include "game/game_content.h"
#include "game/scene_registration.h"
#include "platform/sdl/sdf_font.h"
#include "platform/sdl/ui_batch.h"
#include "screens/canvas_controller.h"
#include "screens/player_progress_controller.h"
#include "screens/scene_flow.h"

namespace starhop {
namespace {

// The game's content with its catalogue repeated up to `songs` songs.
std::shared_ptr<const GameContent> Content(int songs) {
    std::string error;
    std::optional<GameContent> loaded = LoadGameContent(&error);
    if (!loaded) return nullptr;
    auto catalogue = std::make_shared<DataSong>(*loaded->catalogue);
    const std::size_t original = catalogue->songs.size();
    for (std::size_t i = original; i < static_cast<std::size_t>(songs); ++i) {
        Song copy = catalogue->songs[i % original];
        copy.s_Name += " " + std::to_string(i);
        catalogue->songs.push_back(std::move(copy));
    }
    loaded->catalogue = catalogue;
    return std::make_shared<const GameContent>(std::move(*loaded));
}

void MeasureFrames(benchmark::State& state) {
    const std::unique_ptr<platform::sdl::SdfFont> font = platform::sdl::SdfFont::BakeDefault(nullptr);
    platform::sdl::UiBatch batch(font.get());
    const auto width = static_cast<float>(engine::Screen::width());
    const auto height = static_cast<float>(engine::Screen::height());
    for (int i = 0; i < 120; ++i) {  // let the screen stand: tweens, previews and the list's layout
        engine::FrameLoop::Tick();
        batch.Build(width, height);
    }
    std::int64_t frames = 0;
    double tickSeconds = 0;
    const std::uint64_t before = bench::AllocationCount();
    for (auto _ : state) {
        const auto started = std::chrono::steady_clock::now();
        engine::FrameLoop::Tick();
        tickSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        batch.Build(width, height);
        benchmark::DoNotOptimize(batch.vertices().data());
        ++frames;
    }
    const std::uint64_t allocations = bench::AllocationCount() - before;
    // The engine's frame alone, as a headless run pays it.
    state.counters["tick_us"] = frames > 0 ? 1e6 * tickSeconds / static_cast<double>(frames) : 0;
    state.counters["quads"] = static_cast<double>(batch.quadCount());
    state.counters["draw_calls"] = static_cast<double>(batch.runs().size()) + (batch.occluders().empty() ? 0.0 : 1.0);
    // Pixels shaded per frame, in screens: what a software rasteriser's frame time follows.
    state.counters["shaded_screens"] = batch.EstimateShadedScreens(width, height);
    state.counters["allocs_per_frame"] =
        frames > 0 ? static_cast<double>(allocations) / static_cast<double>(frames) : 0;
    engine::FrameLoop::Shutdown();
    engine::FrameLoop::Reset();
}

// Argument: the catalogue's size (the shipped list, and a player's library of thousands).
void BM_SongListFrame(benchmark::State& state) {
    engine::SetLogToStderr(false);
    engine::FrameLoop::Reset();
    engine::Screen::SetSize(1080, 1920);
    const auto content = Content(static_cast<int>(state.range(0)));
    if (content == nullptr) {
        state.SkipWithError("no game content");
        return;
    }
    RegisterScenes(content);
    engine::SceneManager::LoadScene(kListSongScene);
    engine::FrameLoop::Tick();
    MeasureFrames(state);
}
BENCHMARK(BM_SongListFrame)->Arg(40)->Arg(5000)->Unit(benchmark::kMicrosecond);

void BM_ResultPanelFrame(benchmark::State& state) {
    engine::SetLogToStderr(false);
    engine::FrameLoop::Reset();
    engine::Screen::SetSize(1080, 1920);
    const auto content = Content(0);
    if (content == nullptr) {
        state.SkipWithError("no game content");
        return;
    }
    RegisterScenes(content);
    PlayerProgressController::SetMusicPlay(1);
    engine::SceneManager::LoadScene(kLevelScene);
    engine::FrameLoop::Tick();
    engine::FrameLoop::Tick();
    CanvasController* canvas = engine::FindFirstObjectByType<CanvasController>();
    if (canvas == nullptr) {
        state.SkipWithError("no level canvas");
        return;
    }
    canvas->GameOver();
    MeasureFrames(state);
}
BENCHMARK(BM_ResultPanelFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace starhop

BENCHMARK_MAIN();
