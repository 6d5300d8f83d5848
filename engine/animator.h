#pragma once
// Animation controller: named states with clip lengths, transitions fired by triggers or by a
// clip reaching its end, a default state, a playback speed and clip-end events (what an animation
// clip's end event calls, e.g. a character's FinishJump). Headless: it keeps the state machine
// and the clip clock, it poses nothing.
//
//   auto controller = std::make_shared<engine::AnimatorController>();
//   controller->states = {{"Idle", 1.0f, true}, {"Jump", 0.8f}};
//   controller->transitions = {{"", "Jump", "Jump"}, {"Jump", "", "Idle"}};  // any→Jump on "Jump"; Jump→Idle at its end
//   controller->defaultState = "Idle";
//   auto& animator = object.AddComponent<engine::Animator>(controller);
//   animator.OnClipEnd("Jump", [this] { FinishJump(); });
//   animator.SetTrigger("Jump");
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/component.h"

namespace engine {

struct AnimatorState {
    std::string name;
    float length = 1;  // seconds of the clip at speed 1
    bool loop = false;
};

struct AnimatorTransition {
    std::string from;     // empty: from any state
    std::string trigger;  // empty: taken when the `from` state's clip reaches its end
    std::string to;
};

struct AnimatorController {
    std::string name;  // names the controller in error lines
    std::vector<AnimatorState> states;
    std::vector<AnimatorTransition> transitions;
    std::string defaultState;  // empty: the first state
};

class Animator final : public Component {
public:
    Animator() = default;
    explicit Animator(std::shared_ptr<const AnimatorController> controller) { SetController(std::move(controller)); }

    // Transitions naming unknown states are dropped with an error line; enters the default state.
    void SetController(std::shared_ptr<const AnimatorController> controller);
    [[nodiscard]] const AnimatorController* controller() const { return controller_.get(); }

    // Playback speed; 0 holds the clip. Negative speeds are treated as 0.
    float speed = 1;

    // Enters `state` at the start of its clip. An unknown name logs a warning and changes nothing.
    void Play(std::string_view state);
    // A trigger stays set until a transition consumes it (or ResetTrigger clears it).
    void SetTrigger(std::string_view trigger);
    void ResetTrigger(std::string_view trigger);
    [[nodiscard]] bool IsTriggerSet(std::string_view trigger) const;

    // Called each time `state`'s clip reaches its end (every loop for a looping clip); replaces
    // an earlier callback of that state. May be set before the controller.
    void OnClipEnd(std::string_view state, std::function<void()> callback);

    // Empty when the controller has no states.
    [[nodiscard]] const std::string& currentStateName() const;
    [[nodiscard]] bool IsInState(std::string_view state) const { return currentStateName() == state; }
    // Played fraction of the current clip: 0 at its start, 1 at its end, beyond 1 for loops played.
    [[nodiscard]] float normalizedTime() const { return normalizedTime_; }

    void OnEnable() override;
    void Update() override;

private:
    static constexpr std::size_t kNone = static_cast<std::size_t>(-1);
    struct Transition {
        std::size_t from;     // kNone: any state
        std::size_t trigger;  // kNone: at clip end
        std::size_t to;
    };
    [[nodiscard]] std::size_t StateIndex(std::string_view name) const;
    [[nodiscard]] std::size_t TriggerIndex(std::string_view name) const;
    void Enter(std::size_t state);
    void EnterDefault();
    bool TakeTriggeredTransition();
    // `chain` counts the clip-end transitions taken within this frame.
    void Advance(float seconds, int chain = 0);

    std::shared_ptr<const AnimatorController> controller_;
    std::vector<Transition> transitions_;
    std::vector<std::string> triggerNames_;
    std::vector<bool> triggers_;
    struct ClipEndListener {
        std::string state;
        // Shared so that a callback that replaces listeners or the controller outlives its call.
        std::shared_ptr<std::function<void()>> callback;
    };
    void BindListeners();
    std::vector<ClipEndListener> listeners_;
    std::vector<std::size_t> listenerOfState_;
    std::size_t state_ = kNone;
    std::size_t defaultState_ = kNone;
    float normalizedTime_ = 0;
    std::uint64_t entries_ = 0;  // counts state entries, so a clip end can tell a callback moved on
};

}  // namespace engine
