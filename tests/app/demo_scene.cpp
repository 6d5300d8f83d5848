/*
 * Builds the demo's objects and reduces a finished run to numbers that can be compared.
 * Registration only stores a builder; when the scene loads, it creates the objects and hands them
 * the caller's stats, which their routines, tweens, animation and button then update. The scene
 * keeps a reference to those stats, so they must outlive it. The checksum and the summary are
 * taken from the result afterwards, and two runs with the same seed and frame count can be
 * compared through them.
 */
#include "tests/app/demo_scene.h"

#include <bit>
#include <cinttypes>
#include <cstdio>
#include <memory>

#include "engine/animator.h"
#include "engine/audio_source.h"
#include "engine/camera.h"
#include "engine/game_object.h"
#include "engine/input.h"
#include "engine/random.h"
#include "engine/scene_manager.h"
#include "engine/time.h"
#include "engine/tween.h"
#include "engine/ui_button.h"
#include "engine/ui_image.h"
#include "engine/ui_rect_transform.h"
#include "engine/ui_text.h"

namespace starhop {

namespace {

constexpr int kHoppers = 4;
constexpr int kSpinners = 3;
// Shorter than the smallest wait of 0.45 s, so a hopper lands before its next jump starts and two
// jumps do not pull on the same transform.
constexpr float kHopSeconds = 0.4f;

// Waits a random while, then jumps to a random spot, for ever.
class Hopper final : public engine::Component {
public:
    explicit Hopper(DemoStats& stats) : stats_(&stats) {}
    void Start() override { StartRoutine(HopLoop()); }

private:
    // Each round waits, counts itself and starts a jump without waiting for it to land. The
    // landing is counted by the tween's own callback, so tweensStarted can be ahead of
    // tweensCompleted when a run stops in mid-jump.
    engine::Routine HopLoop() {
        for (;;) {
            co_await engine::WaitForSeconds{engine::Random::Range(0.45f, 0.9f)};
            ++stats_->routinesResumed;
            // Sideways the target is picked afresh between -3 and 3, while z always grows by 1 to
            // 2 from the current place, so hoppers keep moving forward.
            const engine::Vector3 target{engine::Random::Range(-3.0f, 3.0f), 0,
                                         transform().position().z + engine::Random::Range(1.0f, 2.0f)};
            ++stats_->tweensStarted;
            engine::Tweens::Jump(transform(), target, 1.0f, 1, kHopSeconds)
                .SetEase(engine::Ease::Linear)
                .OnComplete([this] { ++stats_->tweensCompleted; });
        }
    }
    DemoStats* stats_;
};

class Spinner final : public engine::Component {
public:
    float degreesPerSecond = 90;
    // Scaled by the frame time, so the speed does not depend on the frame rate.
    void Update() override { transform().Rotate({0, degreesPerSecond * engine::Time::deltaTime(), 0}); }
};

// Keeps a fixed offset behind its target, after everything moved this frame.
class Follow final : public engine::Component {
public:
    engine::Handle<engine::GameObject> target;
    engine::Vector3 offset{0, 4, -8};
    void LateUpdate() override {
        // The handle is resolved every frame; once the target is gone the camera simply stays
        // where it is.
        if (engine::GameObject* t = target.Get()) transform().SetPosition(t->transform().position() + offset);
    }
};

std::shared_ptr<const engine::AnimatorController> DancerController() {
    auto controller = std::make_shared<engine::AnimatorController>();
    controller->name = "Dancer";
    controller->states = {{"Idle", 0.74f, false}, {"Jump", 0.49f, false}, {"Arcobatic", 0.59f, false}};
    // The transitions close a ring from Idle through Jump and Arcobatic back to Idle, so clip ends
    // keep coming for as long as the scene runs.
    controller->transitions = {{"Idle", "", "Jump"}, {"Jump", "", "Arcobatic"}, {"Arcobatic", "", "Idle"}};
    controller->defaultState = "Idle";
    return controller;
}

void BuildDemo(DemoStats& stats) {
    engine::GameObject* firstHopper = nullptr;
    for (int i = 0; i < kHoppers; ++i) {
        auto& hopper = engine::GameObject::Create("Hopper" + std::to_string(i));
        // Four hoppers stand at x = -1.5, -0.5, 0.5 and 1.5, centred on zero.
        hopper.transform().SetPosition({static_cast<float>(i) - 1.5f, 0, 0});
        hopper.AddComponent<Hopper>(stats);
        if (firstHopper == nullptr) firstHopper = &hopper;
    }
    for (int i = 0; i < kSpinners; ++i) {
        auto& spinner = engine::GameObject::Create("Spinner" + std::to_string(i));
        spinner.transform().SetPosition({static_cast<float>(i) * 2 - 2, 1, 5});
        // Gives 45, 90 and 135 degrees per second, so the three turn at different speeds.
        spinner.AddComponent<Spinner>().degreesPerSecond = 45.0f * static_cast<float>(i + 1);
    }

    auto& dancer = engine::GameObject::Create("Dancer");
    auto& animator = dancer.AddComponent<engine::Animator>(DancerController());
    for (const char* state : {"Idle", "Jump", "Arcobatic"}) animator.OnClipEnd(state, [&stats] { ++stats.clipEnds; });

    auto& music = engine::GameObject::Create("Music");
    auto& source = music.AddComponent<engine::AudioSource>();
    source.SetClip(engine::AudioClip::Silent("demo-loop", 2.0f, 8000, 1));
    source.SetLoop(true);
    source.playOnAwake = true;

    auto& camera = engine::GameObject::Create("Main Camera");
    camera.SetTag("MainCamera");
    camera.AddComponent<engine::Camera>();
    camera.AddComponent<Follow>().target = firstHopper;

    auto& button = engine::GameObject::Create("PlayButton");
    auto& rect = button.AddComponent<engine::RectTransform>();
    rect.anchorMin = rect.anchorMax = {0, 0};
    rect.sizeDelta = {300, 120};
    // Uses the same functions as the scripted taps, so moving the button moves the taps with it.
    rect.SetAnchoredPosition({DemoButtonX(), DemoButtonY()});
    button.AddComponent<engine::Image>().sprite = "button_play";
    // Odd clicks shrink the button to 0.85 and even ones restore it. These tweens are not added to
    // tweensStarted, which counts jumps alone.
    button.AddComponent<engine::Button>().onClick.AddListener([&stats, &button] {
        ++stats.clicks;
        engine::Tweens::Scale(button.transform(), stats.clicks % 2 == 0 ? 1.0f : 0.85f, 0.1f);
    });
    auto& caption = engine::GameObject::Create("Caption", &button.transform());
    caption.AddComponent<engine::RectTransform>().sizeDelta = {280, 100};
    caption.AddComponent<engine::Text>().text = "Play";
}

}  // namespace

float DemoButtonX() { return 540; }
float DemoButtonY() { return 400; }

void RegisterDemoScene(DemoStats& stats) {
    engine::SceneManager::Register("Demo", 0, [&stats] { BuildDemo(stats); });
}

// The order of objects matters, so creating them in another order changes the result even when
// every position is the same.
std::uint64_t PositionsChecksum() {
    std::uint64_t hash = 1469598103934665603ull;
    // Takes the float's bits from the lowest byte up by shifting, so the result does not depend on
    // the machine's byte order. Even the smallest difference in a position changes the hash.
    const auto mix = [&hash](float value) {
        const auto bits = std::bit_cast<std::uint32_t>(value);
        for (int shift = 0; shift < 32; shift += 8) {
            hash ^= (bits >> shift) & 0xFFu;
            hash *= 1099511628211ull;
        }
    };
    for (const auto& object : engine::World::Objects()) {
        if (object->IsPendingDestroy()) continue;
        const engine::Vector3 p = object->transform().position();
        mix(p.x);
        mix(p.y);
        mix(p.z);
    }
    return hash;
}

std::string FormatSummary(const DemoStats& s) {
    char line[512];
    // snprintf cuts the text to the buffer and always ends it with a null, so an overlong line
    // would be shortened, not overrun.
    std::snprintf(line, sizeof line,
                  "starhop demo: frames=%" PRId64 " seed=%" PRIu64 " objects=%d routines_resumed=%" PRId64
                  " tweens_started=%" PRId64 " tweens_completed=%" PRId64 " tweens_active=%d clip_ends=%" PRId64
                  " clicks=%" PRId64 " music_time=%.3f checksum=%016" PRIx64,
                  s.frames, s.seed, s.objects, s.routinesResumed, s.tweensStarted, s.tweensCompleted, s.tweensActive,
                  s.clipEnds, s.clicks, s.musicTime, s.checksum);
    return line;
}

}  // namespace starhop
