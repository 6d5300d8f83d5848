/*
 * Turns difficulties and note types into text names and difficulty names back into values. Both
 * difficulty directions read one table, so the name of a playable difficulty parses back to the
 * same value, while the closing "NUM_TYPE" entry is only given out and is not accepted as input.
 */
#include "content/note_data.h"

#include <algorithm>
#include <array>
#include <cctype>

namespace starhop {
namespace {

// Indexed by the enum's numeric value, so the order must follow Difficulty.
constexpr std::array<std::string_view, 6> kDifficultyNames{"SuperEasy", "Easy",      "Normal",
                                                           "Advanced",  "SuperHard", "NUM_TYPE"};

}  // namespace

std::string_view DifficultyName(Difficulty difficulty) {
    // A negative value becomes a huge index here, so the single bounds check below covers both
    // ends.
    const auto index = static_cast<std::size_t>(difficulty);
    return index < kDifficultyNames.size() ? kDifficultyNames[index] : "NUM_TYPE";
}

std::optional<Difficulty> DifficultyFromName(std::string_view name) {
    for (std::size_t i = 0; i < static_cast<std::size_t>(Difficulty::NUM_TYPE); ++i) {
        const std::string_view known = kDifficultyNames[i];
        // Sizes are compared first because std::equal reads as many characters from name as known
        // has.
        const bool same =
            known.size() == name.size() && std::equal(known.begin(), known.end(), name.begin(), [](char a, char b) {
                // std::tolower is undefined for negative char values, hence the casts.
                return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
            });
        if (same) return static_cast<Difficulty>(i);
    }
    return std::nullopt;
}

std::string_view NoteDataTypeName(NoteDataType type) {
    switch (type) {
        case NoteDataType::Single: return "Single";
        case NoteDataType::Multi: return "Multi";
        case NoteDataType::Slash: return "Slash";
        case NoteDataType::Shake: return "Shake";
    }
    // Reached only by a value cast from outside the enumerators.
    return "Single";
}

}  // namespace starhop
