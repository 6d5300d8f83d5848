/*
 * Runs a state machine over named clips and their clock. SetController resolves the names of
 * states and triggers to indexes, which the per-frame code then compares instead of strings. Each
 * Update first takes at most one triggered transition, then advances the clip, calls clip-end
 * callbacks and follows clip-end transitions. Callbacks may re-enter the animator, so Advance
 * checks after each one whether its state is still current.
 */
#include "engine/animator.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/log.h"
#include "engine/time.h"

namespace engine {

namespace {
// Bound the clip-end events of a looping clip, and the clip-end transitions, within one frame.
constexpr int kMaxLoopEventsPerFrame = 8;
// Limits the recursion of Advance when short clips lead to each other and a long frame would run
// through them many times; time left after the limit is dropped.
constexpr int kMaxChainedTransitionsPerFrame = 8;
}  // namespace

// Triggers and transitions are rebuilt from the new controller, but clip-end listeners are kept by
// state name and bound again. A null controller leaves the animator without a state, which makes
// Update a no-op.
void Animator::SetController(std::shared_ptr<const AnimatorController> controller) {
    controller_ = std::move(controller);
    transitions_.clear();
    triggerNames_.clear();
    state_ = kNone;
    defaultState_ = kNone;
    normalizedTime_ = 0;
    if (!controller_) {
        triggers_.clear();
        listenerOfState_.clear();
        return;
    }
    for (const AnimatorTransition& t : controller_->transitions) {
        const std::size_t from = t.from.empty() ? kNone : StateIndex(t.from);
        const std::size_t to = StateIndex(t.to);
        // An empty source and an unknown source both give kNone, so the name itself is tested to
        // tell "any state" from a mistake.
        if ((!t.from.empty() && from == kNone) || to == kNone) {
            LogError("Animator controller '" + controller_->name + "': transition '" + t.from + "' -> '" + t.to +
                     "' names an unknown state; dropped");
            continue;
        }
        if (t.trigger.empty() && from == kNone) {
            LogError("Animator controller '" + controller_->name + "': transition to '" + t.to +
                     "' has neither a source state nor a trigger; dropped");
            continue;
        }
        std::size_t trigger = kNone;
        if (!t.trigger.empty()) {
            // Transitions that use the same trigger name share one flag, so the first to fire
            // consumes it for the others.
            trigger = TriggerIndex(t.trigger);
            if (trigger == kNone) {
                trigger = triggerNames_.size();
                triggerNames_.push_back(t.trigger);
            }
        }
        transitions_.push_back(Transition{from, trigger, to});
    }
    triggers_.assign(triggerNames_.size(), false);
    if (!controller_->defaultState.empty()) {
        defaultState_ = StateIndex(controller_->defaultState);
        if (defaultState_ == kNone)
            LogError("Animator controller '" + controller_->name + "': default state '" + controller_->defaultState +
                     "' is unknown; using the first state");
    }
    // With no states at all this stays kNone and no state is entered.
    if (defaultState_ == kNone && !controller_->states.empty()) defaultState_ = 0;
    BindListeners();
    EnterDefault();
}

// Rebuilds the table from state index to listener index. Listeners whose state the controller
// lacks stay stored, so a later controller can still bind them.
void Animator::BindListeners() {
    listenerOfState_.assign(controller_ ? controller_->states.size() : 0, kNone);
    for (std::size_t i = 0; i < listeners_.size(); ++i) {
        const std::size_t state = StateIndex(listeners_[i].state);
        if (state != kNone) listenerOfState_[state] = i;
    }
}

std::size_t Animator::StateIndex(std::string_view name) const {
    if (!controller_) return kNone;
    const auto& states = controller_->states;
    for (std::size_t i = 0; i < states.size(); ++i) {
        if (states[i].name == name) return i;
    }
    return kNone;
}

std::size_t Animator::TriggerIndex(std::string_view name) const {
    for (std::size_t i = 0; i < triggerNames_.size(); ++i) {
        if (triggerNames_[i] == name) return i;
    }
    return kNone;
}

void Animator::Enter(std::size_t state) {
    state_ = state;
    normalizedTime_ = 0;
    // Re-entering the same state leaves state_ unchanged, so this counter is the only sign of it
    // for Advance.
    ++entries_;
}

void Animator::EnterDefault() {
    // Triggers left from before a restart must not fire in the fresh default state.
    std::fill(triggers_.begin(), triggers_.end(), false);
    if (defaultState_ != kNone) Enter(defaultState_);
}

void Animator::Play(std::string_view state) {
    const std::size_t index = StateIndex(state);
    if (index == kNone) {
        LogWarning("Animator on '" + name() + "': no state '" + std::string(state) + "'");
        return;
    }
    // Pending triggers are left alone, so one set earlier can still move the animator on at the
    // next Update.
    Enter(index);
}

void Animator::SetTrigger(std::string_view trigger) {
    const std::size_t index = TriggerIndex(trigger);
    if (index == kNone) {
        LogWarning("Animator on '" + name() + "': no trigger '" + std::string(trigger) + "'");
        return;
    }
    // Only raises a flag; the transition happens in Update. Setting it twice before then counts
    // once, and it waits if no current transition uses it.
    triggers_[index] = true;
}

void Animator::ResetTrigger(std::string_view trigger) {
    const std::size_t index = TriggerIndex(trigger);
    if (index != kNone) triggers_[index] = false;
}

bool Animator::IsTriggerSet(std::string_view trigger) const {
    const std::size_t index = TriggerIndex(trigger);
    return index != kNone && triggers_[index];
}

void Animator::OnClipEnd(std::string_view state, std::function<void()> callback) {
    auto shared = std::make_shared<std::function<void()>>(std::move(callback));
    auto existing =
        std::find_if(listeners_.begin(), listeners_.end(), [&](const ClipEndListener& l) { return l.state == state; });
    if (existing != listeners_.end()) {
        existing->callback = std::move(shared);
    } else {
        listeners_.push_back(ClipEndListener{std::string(state), std::move(shared)});
    }
    if (controller_ && StateIndex(state) == kNone)
        LogWarning("Animator on '" + name() + "': clip-end event for unknown state '" + std::string(state) + "'");
    // A new listener has a new index, so the table must be rebuilt before the next clip end.
    BindListeners();
}

const std::string& Animator::currentStateName() const {
    // Static, because the function returns a reference that must outlive the call.
    static const std::string kEmpty;
    return state_ == kNone ? kEmpty : controller_->states[state_].name;
}

void Animator::OnEnable() {
    // A re-activated object (a pooled one handed out again) starts over in its default state.
    EnterDefault();
}

void Animator::Update() {
    if (state_ == kNone) return;
    // Taken before the clock moves, so the entered clip receives this frame's whole time step.
    TakeTriggeredTransition();
    Advance(Time::deltaTime() * std::max(speed, 0.0f));
}

bool Animator::TakeTriggeredTransition() {
    // Transitions from any state take precedence over those of the current state.
    for (int pass = 0; pass < 2; ++pass) {
        for (const Transition& t : transitions_) {
            if (t.trigger == kNone || !triggers_[t.trigger]) continue;
            // Pass 0 accepts only any-state transitions, pass 1 only those leaving the current
            // state. Within a pass the first listed wins, and other set triggers wait for a later
            // frame.
            if (pass == 0 ? t.from != kNone : t.from != state_) continue;
            triggers_[t.trigger] = false;
            Enter(t.to);
            return true;
        }
    }
    return false;
}

void Animator::Advance(float seconds, int chain) {
    // With no time passed nothing ends, not even a zero-length clip.
    if (seconds <= 0) return;
    const AnimatorState& state = controller_->states[state_];
    const float before = normalizedTime_;
    // A finished one-shot clip with no way out holds at 1 and does not report its end again.
    if (!state.loop && before >= 1) return;
    // Example: a 0.8 s clip at 0.75 advanced by 0.4 s reaches 0.75 + 0.5 = 1.25. A clip without
    // length goes to the next whole number, which is exactly one end per call.
    const float after = state.length > 0 ? before + seconds / state.length : std::floor(before) + 1;
    int ends = 0;
    if (state.loop) {
        normalizedTime_ = after;
        // Each whole number crossed is one loop end: going from 0.9 to 3.2 gives 3 - 0 = 3.
        ends = std::min(static_cast<int>(std::floor(after) - std::floor(before)), kMaxLoopEventsPerFrame);
    } else {
        normalizedTime_ = std::min(after, 1.0f);
        ends = after >= 1 ? 1 : 0;
    }
    const std::size_t endedState = state_;
    for (int i = 0; i < ends; ++i) {
        // Taken afresh for each callback. Returning once it differs also keeps the code below from
        // using a state reference that belongs to a replaced controller.
        const std::uint64_t entries = entries_;
        if (endedState < listenerOfState_.size() && listenerOfState_[endedState] != kNone) {
            const auto callback = listeners_[listenerOfState_[endedState]].callback;
            if (*callback) (*callback)();
        }
        // The callback played another state, changed the controller or deactivated the object.
        if (entries != entries_ || state_ != endedState || !isActiveAndEnabled()) return;
    }
    if (ends == 0) return;
    // The first listed clip-end transition of the ended state wins; triggered ones are skipped
    // even if their trigger is set.
    for (const Transition& t : transitions_) {
        if (t.trigger == kNone && t.from == endedState) {
            // The next clip starts where this one ended, not at the next frame, so chains of
            // clips keep time.
            const float leftover = state.length > 0 ? (after - std::floor(before) - 1) * state.length : 0;
            // In the 0.8 s example, 1.25 - 0 - 1 leaves 0.25 of the clip, so the next one starts
            // 0.2 s in. A loop is left at its first end in the frame, and the time of further
            // loops goes to the next clip.
            Enter(t.to);
            if (chain < kMaxChainedTransitionsPerFrame) Advance(leftover, chain + 1);
            return;
        }
    }
}

}  // namespace engine
