#include "engine/input.h"

namespace engine {

void ScriptedInput::Poll(std::int64_t frame, InputFrame& out) {
    out.pointerDown = false;
    out.pointerUp = false;
    out.keysDown.fill(false);
    out.wheel = 0;
    while (next_ < steps_.size() && steps_[next_].frame <= frame) {
        const Step& step = steps_[next_++];
        switch (step.action) {
            case Action::Press:
                held_ = true;
                out.pointerDown = true;
                position_ = step.position;
                break;
            case Action::Move: position_ = step.position; break;
            case Action::Release:
                if (held_) out.pointerUp = true;
                held_ = false;
                break;
            case Action::Key: out.keysDown[static_cast<std::size_t>(step.key)] = true; break;
            case Action::Wheel: out.wheel += step.position.x; break;
        }
    }
    out.keysHeld = out.keysDown;  // a scripted key is pressed and released within its frame
    out.pointerHeld = held_;
    out.pointerPosition = position_;
}

int Input::touchCount() {
    const bool primary = frame_.pointerHeld || frame_.pointerDown;
    if (!primary) return 0;
    return multiTouch_ ? 1 + frame_.extraTouches : 1;
}

void Input::Poll(std::int64_t frame) {
    if (source_ == nullptr) {
        frame_.pointerDown = false;
        frame_.pointerUp = false;
        frame_.keysDown.fill(false);
        return;
    }
    source_->Poll(frame, frame_);
}

void Input::Reset() {
    frame_ = InputFrame{};
    source_ = nullptr;
    multiTouch_ = true;
}

}  // namespace engine
