#pragma once
// Records the input the game sees as an input script (see input_script.h), so a run can be
// replayed exactly. It wraps the source that produces the input; lines go to the file on a
// thread of their own.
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
    void Poll(std::int64_t frame, engine::InputFrame& out) override;
    // Blocks until every recorded line is in the file.
    void Flush() { writer_.Flush(); }
    void Close() { writer_.Close(); }

private:
    void Write(std::int64_t frame, engine::ScriptedInput::Action action, engine::Vector2 position, engine::KeyCode key);

    engine::InputSource* inner_;
    engine::AsyncLineWriter writer_;
    engine::Vector2 lastPosition_;
    std::array<bool, static_cast<std::size_t>(engine::KeyCode::Count)> lastKeysHeld_{};
    std::string line_;
};

}  // namespace platform::headless
