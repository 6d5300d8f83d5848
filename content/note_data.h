#pragma once
// A timed note of a chart and the difficulties a chart is made for.
#include <cstdint>
#include <optional>
#include <string_view>

namespace starhop {

enum class Difficulty : std::int32_t { SuperEasy = 0, Easy = 1, Normal = 2, Advanced = 3, SuperHard = 4, NUM_TYPE = 5 };

enum class NoteDataType : std::int32_t { Single = 0, Multi = 1, Slash = 2, Shake = 3 };

struct NoteData {
    float timeAppear = 0.0f;  // seconds from the song start to the note-on
    std::int32_t nodeID = 0;  // MIDI note number
    float duration = 0.0f;    // seconds held; 0 for a short note
    std::int32_t stringIndex = 0;
    std::int32_t noteOrder = 0;
    NoteDataType type = NoteDataType::Single;
    bool isSlash = false;
    bool isShake = false;
};

[[nodiscard]] std::string_view DifficultyName(Difficulty difficulty);
// Accepts the names of the five playable difficulties, in any letter case.
[[nodiscard]] std::optional<Difficulty> DifficultyFromName(std::string_view name);
[[nodiscard]] std::string_view NoteDataTypeName(NoteDataType type);

}  // namespace starhop
