// One frame of a busy scene in the steady state: 1,000 active objects with three components
// each, 200 running tweens and 100 waiting routines; and the same with the engine's models
// (animators, audio sources, UI widgets under a pointer) on top. Reports the frame's cost and
// the heap allocations per frame.
//
//   engine_bench --benchmark_repetitions=10 --benchmark_report_aggregates_only=true
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "bench/support/allocation_counter.h"
#include "engine/animator.h"
#include "engine/audio_source.h"
#include "engine/frame_loop.h"
#include "engine/game_object.h"
#include "engine/input.h"
#include "engine/time.h"
#include "engine/tween.h"
#include "engine/ui_button.h"
#include "engine/ui_image.h"
#include "engine/ui_rect_transform.h"

namespace {

// Tweens and routines go to the first objects of the same set: 0 to 99 get both, 100 to 199 a
// tween only, and the rest neither.
constexpr int kObjects = 1000;
constexpr int kTweens = 200;
constexpr int kRoutines = 100;
// In seconds, about 11.6 days of game time, so no tween or wait finishes while the benchmark runs
// and the load stays constant.
constexpr float kForever = 1e6f;

// Gives each object a rotation change every frame.
class Spin final : public engine::Component {
public:
    void Update() override { transform().Rotate({0, 90 * engine::Time::deltaTime(), 0}); }
};

// Moves along the world's z axis. Spin turns the same object, so a step in local space would
// change direction every frame.
class Drift final : public engine::Component {
public:
    void Update() override { transform().Translate({0, 0, engine::Time::deltaTime()}, engine::Space::World); }
};

// Adds a LateUpdate to each object and, where BeginWaiting is called, one suspended routine.
class Waiter final : public engine::Component {
public:
    void LateUpdate() override { ++frames_; }
    void BeginWaiting() { StartRoutine(WaitLong()); }

private:
    engine::Routine WaitLong() {
        // The wait outlasts the benchmark, so the routine stays suspended and costs what a waiting
        // routine costs; the increment after it is not reached.
        co_await engine::WaitForSeconds{kForever};
        ++frames_;
    }
    std::int64_t frames_ = 0;
};

// Starts from a reset loop, so nothing from an earlier benchmark adds to the object count.
void BuildBaseScene() {
    engine::FrameLoop::Reset();
    for (int i = 0; i < kObjects; ++i) {
        auto& object = engine::GameObject::Create("Object" + std::to_string(i));
        // A grid 40 wide and 25 deep: object 85 stands at x 5, z 2, since the second division is
        // between integers.
        object.transform().SetPosition({static_cast<float>(i % 40), 0, static_cast<float>(i / 40)});
        object.AddComponent<Spin>();
        object.AddComponent<Drift>();
        auto& waiter = object.AddComponent<Waiter>();
        if (i < kRoutines) waiter.BeginWaiting();
        // The tween drives y while Drift moves z, so both keep working on the same transform.
        if (i < kTweens) engine::Tweens::MoveY(object.transform(), 10, kForever).SetEase(engine::Ease::OutQuad);
    }
}

// Adds the engine's models to the scene that is already there; it does no reset of its own.
void BuildModels() {
    auto controller = std::make_shared<engine::AnimatorController>();
    controller->states = {{"Idle", 0.5f, true}, {"Jump", 0.3f, false}};
    controller->transitions = {{"", "Jump", "Jump"}, {"Jump", "", "Idle"}};
    for (int i = 0; i < 100; ++i) {
        auto& object = engine::GameObject::Create("Animated");
        auto& animator = object.AddComponent<engine::Animator>(controller);
        // Fires the trigger whenever the Idle clip ends, to keep the animators changing state
        // during the measurement. The callback refers to the animator it is registered on.
        animator.OnClipEnd("Idle", [&animator] { animator.SetTrigger("Jump"); });
    }
    for (int i = 0; i < 8; ++i) {
        auto& source = engine::GameObject::Create("Audio").AddComponent<engine::AudioSource>();
        source.SetClip(engine::AudioClip::Silent("loop", 1.0f, 1000, 1));
        // Looping keeps the one-second clip playing however many frames the benchmark takes.
        source.SetLoop(true);
        source.Play();
    }
    for (int i = 0; i < 50; ++i) {
        auto& object = engine::GameObject::Create("Button");
        auto& rect = object.AddComponent<engine::RectTransform>();
        // Ten columns 100 apart and five rows 150 apart, centred on zero: button 23 lands at x 3 *
        // 100 - 450 = -150 and y 2 * 150 - 300 = 0.
        rect.SetAnchoredPosition({static_cast<float>(i % 10) * 100 - 450, static_cast<float>(i / 10) * 150 - 300});
        object.AddComponent<engine::Image>();
        // An empty listener gives a click something to call without adding work of its own.
        object.AddComponent<engine::Button>().onClick.AddListener([] {});
    }
}

// Presses and releases the pointer over a button every other frame, for ever.
class TappingInput final : public engine::InputSource {
public:
    void Poll(std::int64_t frame, engine::InputFrame& out) override {
        // Even frames press and odd frames release: frame 4 is down and held, frame 5 is up and
        // not held.
        out.pointerDown = frame % 2 == 0;
        out.pointerUp = frame % 2 == 1;
        out.pointerHeld = out.pointerDown;
        out.pointerPosition = {540, 960};
    }
};

// The shared measuring part. The caller builds the scene and sets the input first; the loop is
// reset at the end, so the caller has nothing to clean up.
void RunFrames(benchmark::State& state) {
    engine::FrameLoop::RunFrames(120);  // past every start-up step: Start, first waits, pools grown
    // Counted from here so that the warm-up's allocations are left out.
    const std::uint64_t before = bench::AllocationCount();
    std::int64_t frames = 0;
    for (auto _ : state) {
        engine::FrameLoop::Tick();
        ++frames;
    }
    // Taken before the counters are filled in, as adding entries to that map allocates too.
    const std::uint64_t allocations = bench::AllocationCount() - before;
    state.counters["allocs_per_frame"] = static_cast<double>(allocations) / static_cast<double>(frames);
    // Both counts are read before the reset below; they show that the tweens and routines were
    // still alive at the end.
    state.counters["tweens"] = engine::Tweens::ActiveCount();
    state.counters["routines"] = static_cast<double>(engine::Routines::Count());
    engine::FrameLoop::Reset();
}

void BM_FrameOfBusyScene(benchmark::State& state) {
    BuildBaseScene();
    RunFrames(state);
}
BENCHMARK(BM_FrameOfBusyScene)->Unit(benchmark::kMicrosecond);

void BM_FrameOfBusySceneWithModels(benchmark::State& state) {
    // Handed over by address, so it must outlive the frames; RunFrames has finished ticking before
    // it goes out of scope.
    TappingInput input;
    BuildBaseScene();
    // BuildBaseScene begins with a reset of the loop, so the input source and the models are set
    // up after it.
    engine::Input::SetSource(&input);
    BuildModels();
    RunFrames(state);
}
BENCHMARK(BM_FrameOfBusySceneWithModels)->Unit(benchmark::kMicrosecond);

}  // namespace
