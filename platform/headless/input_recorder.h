#pragma once
// Records the input the game sees as an input script (see input_script.h), so a run can be
// replayed exactly. It wraps the source that produces the input; lines go to the file on a
// thread of their own, or into memory while armed (a level run in the window, whose submission
// carries its input). Stamped pointer events are recorded one by one with their song age, so a
// replay hands the game the very events it had.
#include <array>
#include <filesystem>
#include <string>

#include "engine/async_line_writer.h"
#include "engine/input.h"

namespace platform::headless {

class InputRecorder final : public engine::InputSource {
public:
    // `inner` (not owned) may be nullptr: the run has no input and the script stays empty.
    explicit InputRecorder(engine::InputSource* inner) : inner_(inner) {}

    // Creates or truncates the file. False with `error` set when it cannot be opened.
    bool Open(const std::filesystem::path& path, std::string* error);
    // Records into memory from the next frame on, `reserve` bytes set aside at once.
    void Arm(std::size_t reserve);
    // Stops recording into memory and hands over the script so far.
    [[nodiscard]] std::string Disarm();
    [[nodiscard]] bool Armed() const { return armed_; }
    void Poll(std::int64_t frame, engine::InputFrame& out) override;
    // Blocks until every recorded line is in the file.
    void Flush() { writer_.Flush(); }
    void Close() { writer_.Close(); }

private:
    void Write(std::int64_t frame, engine::ScriptedInput::Action action, engine::Vector2 position, engine::KeyCode key,
               double songAge = 0);
    void WriteEvents(std::int64_t frame, const engine::InputFrame& out);

    engine::InputSource* inner_;
    engine::AsyncLineWriter writer_;
    engine::Vector2 lastPosition_;
    std::array<bool, static_cast<std::size_t>(engine::KeyCode::Count)> lastKeysHeld_{};
    std::string line_;
    std::string memory_;
    bool armed_ = false;
    bool lastFocused_ = true;
};

}  // namespace platform::headless
