#pragma once
// SEAM: stands in for the engine's animation controller until it exists. It keeps what a
// player would see of the animation: the state playing, the trigger fired last and the speed.
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/component.h"

namespace starhop {

class AnimatorSeam : public engine::Component {
public:
    float speed = 1;

    // Plays `state` from its start.
    void Play(std::string_view state) {
        state_.assign(state);
        ++plays_;
    }
    void SetTrigger(std::string_view trigger) {
        lastTrigger_.assign(trigger);
        ++triggers_;
    }

    [[nodiscard]] const std::string& state() const { return state_; }
    [[nodiscard]] const std::string& lastTrigger() const { return lastTrigger_; }
    [[nodiscard]] std::int64_t plays() const { return plays_; }
    [[nodiscard]] std::int64_t triggers() const { return triggers_; }

private:
    std::string state_ = "Idle";
    std::string lastTrigger_;
    std::int64_t plays_ = 0;
    std::int64_t triggers_ = 0;
};

}  // namespace starhop
