// Frames of a showing result panel: the completion bar filling, the stars revealing, a
// suggestion's disc spinning with its song previewed, and the frame-rate overlay. Reports heap
// allocations per frame (should be 0).
#include <benchmark/benchmark.h>

#include <memory>

#include "bench/support/allocation_counter.h"
#include "engine/audio_source.h"
#include "engine/frame_loop.h"
#include "engine/log.h"
#include "level/map_controller.h"
#include "level/sound_manager.h"
#include "screens/fps_display.h"
#include "screens/item_song.h"
#include "screens/load_persent.h"
#include "screens/song_slots.h"
#include "screens/star_fx_controller.h"

namespace starhop {
namespace {

void BM_ResultPanelFrame(benchmark::State& state) {
    engine::SetLogToStderr(false);
    // The benchmark library may call this function several times while it looks for an iteration
    // count, so each call clears the engine and builds the panel anew.
    engine::FrameLoop::Reset();
    auto data = std::make_shared<DataSong>();
    // Three entries, so that the slot's idsong of 1 below refers to a song that exists.
    data->songs.resize(3);
    engine::GameObject& holder = engine::GameObject::Create("SoundManager");
    auto& sound = holder.AddComponent<SoundManager>();
    sound.dataSong = data;
    sound.music = engine::Handle<engine::AudioSource>(&holder.AddComponent<engine::AudioSource>());
    SoundManager::SetInstance(&sound);
    MapController::Instance().percentGame = 100;

    engine::GameObject& panel = engine::GameObject::Create("Result");
    // The panel stays inactive while its components are added and their handles filled in, and is
    // switched on only when the wiring is complete. Activating it earlier would expose half-filled
    // fields.
    panel.SetActive(false);
    auto& display = panel.AddComponent<LoadPersent>();
    auto& bar = engine::GameObject::Create("Bar", &panel.transform()).AddComponent<engine::Image>();
    bar.SetFillAmount(0);
    display.imgLoad = engine::Handle<engine::Image>(&bar);
    display.txtPersent = engine::Handle<engine::Text>(
        &engine::GameObject::Create("Label", &panel.transform()).AddComponent<engine::Text>());
    engine::GameObject& effect = engine::GameObject::Create("StarEff", &panel.transform());
    effect.SetActive(false);
    auto& stars = effect.AddComponent<starFxController>();
    // Every element of the star array gets an object of its own, so the reveal finds no empty
    // handle whatever the array's size.
    for (auto& star : stars.starFX)
        star = engine::Handle<engine::GameObject>(&engine::GameObject::Create("Star", &effect.transform()));
    stars.delay = 0.01F;
    display.starEff = engine::Handle<engine::GameObject>(&effect);
    display.checkPanelReplay = true;
    ItemSong& slot = ItemSong::Create("Slot", &panel.transform());
    slot.idsong = 1;
    panel.AddComponent<FPSDisplay>();
    panel.SetActive(true);
    PreviewSlot(slot, nullptr);
    // One frame runs before the baseline is read, which keeps the allocations of the panel's first
    // frame out of the average.
    engine::FrameLoop::Tick();

    std::int64_t frames = 0;
    const std::uint64_t before = bench::AllocationCount();
    for (auto _ : state) {
        engine::FrameLoop::Tick();
        ++frames;
        // Start the bar and the reveal over now and then so their working frames are measured.
        if (frames % 120 == 0) {
            // Reached at frames 120, 240 and so on. The restart is inside the counted stretch, so
            // anything it allocates shows in the result as well.
            bar.SetFillAmount(0);
            stars.Reset();
        }
    }
    // The difference covers the whole loop: 3 allocations in 300 frames would read 0.01, so any
    // value above 0 means that some frame allocated.
    state.counters["allocs/frame"] = benchmark::Counter(static_cast<double>(bench::AllocationCount() - before) /
                                                        static_cast<double>(std::max<std::int64_t>(frames, 1)));
    engine::FrameLoop::Reset();
}
BENCHMARK(BM_ResultPanelFrame);

}  // namespace
}  // namespace starhop
BENCHMARK_MAIN();
