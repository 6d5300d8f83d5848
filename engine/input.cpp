/*
 * Builds the per-frame input state that the game reads through Input. Each frame Input::Poll has
 * the current source fill one shared InputFrame; ScriptedInput does so by replaying its steps,
 * while the pointer functions let a platform back end record changes and their stamps. Presses and
 * releases last one frame and are cleared at the next poll, whereas held state carries over until
 * a release.
 */
#include "engine/input.h"

namespace engine {

// With 32 events stored and a press in the last place, a further move is discarded; with a move in
// the last place, the new event overwrites it.
void InputFrame::AddPointerEvent(const PointerEvent& event) {
    if (pointerEventCount < pointerEvents.size()) {
        pointerEvents[pointerEventCount++] = event;
        return;
    }
    // Full (a flood of moves): the newest position replaces the last move; a press or release is
    // never dropped for a move.
    PointerEvent& last = pointerEvents[pointerEventCount - 1];
    if (event.kind != PointerEvent::Kind::Move || last.kind == PointerEvent::Kind::Move) last = event;
}

namespace {
// Keeps stamps[i] matched to pointerEvents[i]. The event's own secondsBeforeFrame stays 0 here.
void StampedEvent(InputFrame& frame, PointerStamps& stamps, PointerEvent::Kind kind, Vector2 position, double stamp) {
    const std::size_t before = frame.pointerEventCount;
    frame.AddPointerEvent({kind, position, 0});
    if (before < frame.pointerEventCount) {
        stamps[before] = stamp;
        return;
    }
    // A full list: the event took the last place, or was dropped.
    const PointerEvent& last = frame.pointerEvents[before - 1];
    // A dropped move finds a press or release in the last place, so the kinds differ and the older
    // stamp is kept.
    if (last.kind == kind && last.position.x == position.x && last.position.y == position.y) stamps[before - 1] = stamp;
}
}  // namespace

// A press while the pointer is already held only updates the position, with no second event.
void PointerDownAt(InputFrame& frame, PointerStamps& stamps, Vector2 position, double stamp) {
    frame.pointerPosition = position;
    if (!frame.pointerHeld) {
        frame.pointerDown = true;
        StampedEvent(frame, stamps, PointerEvent::Kind::Down, position, stamp);
    }
    frame.pointerHeld = true;
}

// A release without a press adds no event. After a tap within one frame, pointerDown and pointerUp
// are both set while pointerHeld is false.
void PointerUpAt(InputFrame& frame, PointerStamps& stamps, Vector2 position, double stamp) {
    frame.pointerPosition = position;
    if (frame.pointerHeld) {
        frame.pointerUp = true;
        StampedEvent(frame, stamps, PointerEvent::Kind::Up, position, stamp);
    }
    frame.pointerHeld = false;
}

void PointerMoveAt(InputFrame& frame, PointerStamps& stamps, Vector2 position, double stamp) {
    frame.pointerPosition = position;
    StampedEvent(frame, stamps, PointerEvent::Kind::Move, position, stamp);
}

void ScriptedInput::Poll(std::int64_t frame, InputFrame& out) {
    out.pointerDown = false;
    out.pointerUp = false;
    out.keysDown.fill(false);
    out.wheel = 0;
    out.pointerEventCount = 0;
    out.keyEventCount = 0;
    // Steps play in the order they were added, and one that is not yet due holds back those behind
    // it: steps for frames 5 and then 3 both play at frame 5. Steps of skipped frames are caught
    // up.
    while (next_ < steps_.size() && steps_[next_].frame <= frame) {
        const Step& step = steps_[next_++];
        switch (step.action) {
            case Action::Press:
                held_ = true;
                out.pointerDown = true;
                position_ = step.position;
                out.AddPointerEvent({PointerEvent::Kind::Down, position_, step.secondsBeforeFrame});
                break;
            case Action::Move:
                position_ = step.position;
                out.AddPointerEvent({PointerEvent::Kind::Move, position_, step.secondsBeforeFrame});
                break;
            case Action::Release:
                // A release step carries no position of its own, so the event uses the last one
                // known.
                if (held_) {
                    out.pointerUp = true;
                    out.AddPointerEvent({PointerEvent::Kind::Up, position_, step.secondsBeforeFrame});
                }
                held_ = false;
                break;
            case Action::Key:
                out.keysDown[static_cast<std::size_t>(step.key)] = true;
                out.AddKeyEvent({step.key, true, step.secondsBeforeFrame});
                break;
            case Action::Wheel: out.wheel += step.position.x; break;
            case Action::KeyDown:
                // Repeating KeyDown on a held key reports no new press.
                if (!keysHeld_[static_cast<std::size_t>(step.key)]) {
                    out.keysDown[static_cast<std::size_t>(step.key)] = true;
                    out.AddKeyEvent({step.key, true, step.secondsBeforeFrame});
                }
                keysHeld_[static_cast<std::size_t>(step.key)] = true;
                break;
            case Action::KeyUp:
                keysHeld_[static_cast<std::size_t>(step.key)] = false;
                out.AddKeyEvent({step.key, false, step.secondsBeforeFrame});
                break;
            case Action::Point: position_ = step.position; break;
            case Action::Focus: focused_ = true; break;
            case Action::Blur: focused_ = false; break;
        }
    }
    // A tapped key is held only within its frame.
    for (std::size_t k = 0; k < out.keysHeld.size(); ++k) out.keysHeld[k] = out.keysDown[k] || keysHeld_[k];
    out.pointerHeld = held_;
    out.pointerPosition = position_;
    out.focused = focused_;
}

// Testing pointerDown as well counts a tap that began and ended within the frame. With two extra
// touches the result is 3, or 1 while multi-touch is off; without a primary pointer it is 0.
int Input::touchCount() {
    const bool primary = frame_.pointerHeld || frame_.pointerDown;
    if (!primary) return 0;
    return multiTouch_ ? 1 + frame_.extraTouches : 1;
}

// The event lists are emptied for the source, but the source must clear pointerDown, pointerUp and
// keysDown itself, as ScriptedInput does. With no source they are cleared here, so an old press is
// not reported again.
void Input::Poll(std::int64_t frame) {
    frame_.pointerEventCount = 0;
    frame_.keyEventCount = 0;
    if (source_ == nullptr) {
        frame_.pointerDown = false;
        frame_.pointerUp = false;
        frame_.keysDown.fill(false);
        return;
    }
    source_->Poll(frame, frame_);
}

// The source is only forgotten, not deleted; whoever set it still has to free it.
void Input::Reset() {
    frame_ = InputFrame{};
    source_ = nullptr;
    multiTouch_ = true;
}

}  // namespace engine
