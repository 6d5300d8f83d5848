/*
 * Sits between the input source and the engine: each Poll lets the wrapped source fill the frame,
 * then writes script lines for what happened in it. Frames with stamped pointer events go through
 * WriteEvents; for the others the pointer steps are worked out from the flags and the last
 * position. Focus and held keys are compared with the previous poll. Write sends a line to memory
 * while armed and to the file while it is open, so both can receive it.
 */
#include "platform/headless/input_recorder.h"

#include <cstdio>

#include "engine/music_clock.h"
#include "platform/headless/input_script.h"

namespace platform::headless {

using Action = engine::ScriptedInput::Action;

bool InputRecorder::Open(const std::filesystem::path& path, std::string* error) {
    // The writer appends; a recording starts a fresh file.
    std::FILE* truncate = std::fopen(path.c_str(), "w");
    if (truncate == nullptr) {
        if (error != nullptr) *error = path.string() + ": cannot be written";
        return false;
    }
    std::fclose(truncate);
    return writer_.Open(path, error);
}

void InputRecorder::Arm(std::size_t reserve) {
    // Disarm moves the text out, which leaves the string in an unspecified state, so it is emptied
    // before reuse.
    memory_.clear();
    memory_.reserve(reserve);
    armed_ = true;
}

std::string InputRecorder::Disarm() {
    armed_ = false;
    return std::move(memory_);
}

void InputRecorder::Write(std::int64_t frame, Action action, engine::Vector2 position, engine::KeyCode key,
                          double songAge) {
    // FormatInputStep clears line_ first; keeping it as a member lets its buffer serve line after
    // line.
    FormatInputStep(engine::ScriptedInput::Step{frame, action, position, key, songAge}, line_);
    if (armed_) {
        memory_ += line_;
        memory_ += '\n';
    }
    if (writer_.IsOpen()) writer_.Write(line_);
}

// Needs at least one event, since the last check calls back(); Poll comes here only when the count
// is above zero.
void InputRecorder::WriteEvents(std::int64_t frame, const engine::InputFrame& out) {
    for (const engine::PointerEvent& event : out.PointerEvents()) {
        const double age = engine::MusicClock::SongAge(event.secondsBeforeFrame);
        switch (event.kind) {
            case engine::PointerEvent::Kind::Down: Write(frame, Action::Press, event.position, {}, age); break;
            case engine::PointerEvent::Kind::Move: Write(frame, Action::Move, event.position, {}, age); break;
            case engine::PointerEvent::Kind::Up: Write(frame, Action::Release, {}, {}, age); break;
        }
    }
    // Where the frame leaves the pointer without an event saying so (a release outside the hold).
    if (!(out.pointerPosition == out.PointerEvents().back().position))
        Write(frame, Action::Point, out.pointerPosition, engine::KeyCode::None);
}

void InputRecorder::Poll(std::int64_t frame, engine::InputFrame& out) {
    if (inner_ != nullptr) {
        inner_->Poll(frame, out);
    } else {
        // With no inner source nothing else fills these one-frame flags. Position and held state
        // keep the values passed in.
        out.pointerDown = out.pointerUp = false;
        out.keysDown.fill(false);
    }
    const engine::Vector2 position = out.pointerPosition;
    const bool moved = !(position == lastPosition_);
    if (out.pointerEventCount > 0) {
        WriteEvents(frame, out);
    } else if (out.pointerDown && out.pointerUp && out.pointerHeld) {
        // Released and pressed again within the frame.
        Write(frame, Action::Release, {}, engine::KeyCode::None);
        Write(frame, Action::Press, position, engine::KeyCode::None);
    } else {
        // A tap within one frame writes its press here and its release below, in that order. A
        // press carries its position, so it needs no move line.
        if (out.pointerDown) {
            Write(frame, Action::Press, position, engine::KeyCode::None);
        } else if (moved) {
            Write(frame, Action::Move, position, engine::KeyCode::None);
        }
        if (out.pointerUp) Write(frame, Action::Release, {}, engine::KeyCode::None);
    }
    // lastFocused_ starts as true, so a run that begins without focus records a blur on its first
    // poll.
    if (out.focused != lastFocused_)
        Write(frame, out.focused ? Action::Focus : Action::Blur, {}, engine::KeyCode::None);
    lastFocused_ = out.focused;
    // A key that goes down and stays down for three frames gives one keydown, then one keyup when
    // it is seen up. A key tapped within a frame gives a single key line.
    for (std::size_t k = 1; k < out.keysDown.size(); ++k) {
        const auto key = static_cast<engine::KeyCode>(k);
        // A key still down at the end of the frame is held until it is seen up.
        if (out.keysDown[k] && !out.keysHeld[k]) Write(frame, Action::Key, {}, key);
        if (out.keysHeld[k] && !lastKeysHeld_[k]) Write(frame, Action::KeyDown, {}, key);
        if (!out.keysHeld[k] && lastKeysHeld_[k]) Write(frame, Action::KeyUp, {}, key);
    }
    lastKeysHeld_ = out.keysHeld;
    if (out.wheel != 0) Write(frame, Action::Wheel, {out.wheel, 0}, engine::KeyCode::None);
    lastPosition_ = position;
}

}  // namespace platform::headless
