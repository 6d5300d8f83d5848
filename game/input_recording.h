#pragma once
// Input recordings: the pointer steps of a run as text, one step a line, so a run can be
// replayed frame for frame.
//
//   # starhop input song=2 seed=7 continue=0
//   120 press 540 576
//   121 move 541 576
//   400 release
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "engine/input.h"

namespace starhop {

struct InputRecording {
    int song = 0;
    std::uint64_t seed = 1;
    bool grantContinue = false;
    engine::ScriptedInput input;
};

// Wraps a source and writes down, in memory, every step it makes.
class RecordingInput final : public engine::InputSource {
public:
    explicit RecordingInput(engine::InputSource& source) : source_(source) { text_.reserve(1 << 16); }
    void Poll(std::int64_t frame, engine::InputFrame& out) override;
    [[nodiscard]] std::string Text(int song, std::uint64_t seed, bool grantContinue) const;

private:
    engine::InputSource& source_;
    std::string text_;
    bool held_ = false;
    engine::Vector2 last_;
};

// Reads a recording; nullopt with `error` naming the line when it is not one.
[[nodiscard]] std::optional<InputRecording> ParseInputRecording(std::string_view text, std::string_view source,
                                                                std::string* error);

}  // namespace starhop
