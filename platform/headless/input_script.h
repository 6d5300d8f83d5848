#pragma once
// Input scripts: the pointer presses, moves and releases and the key presses of a run, frame by
// frame, one JSON object a line. Replays and bots read them; InputRecorder writes them.
//
//   {"frame":12,"action":"press","x":540,"y":300}
//   {"frame":14,"action":"move","x":560,"y":300}
//   {"frame":15,"action":"release"}
//   {"frame":20,"action":"key","key":"Escape"}
//
// Frames count from 1 (the first frame the engine runs) and never go back; blank lines are
// skipped.
#include <filesystem>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "engine/input.h"

namespace platform::headless {

class InputScriptError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Throws InputScriptError "<source>:<line>: <what is wrong>".
[[nodiscard]] std::unique_ptr<engine::ScriptedInput> ReadInputScript(std::string_view text, std::string_view source);
// Nullptr with `error` set when the file cannot be read or is not a valid script.
[[nodiscard]] std::unique_ptr<engine::ScriptedInput> LoadInputScript(const std::filesystem::path& path,
                                                                     std::string* error);

// One step as a script line (no newline), written into `out` (reused, so steady recording does
// not allocate).
void FormatInputStep(const engine::ScriptedInput::Step& step, std::string& out);

[[nodiscard]] std::string_view KeyName(engine::KeyCode key);
[[nodiscard]] std::optional<engine::KeyCode> ParseKeyName(std::string_view name);

}  // namespace platform::headless
