#pragma once
// Turns a plain Standard MIDI File into the notes of one difficulty. Each difficulty is a band
// of note numbers in the same file; notes outside every band belong to Easy.
#include <array>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "content/note_data.h"

namespace starhop {

class ContentNoteGenerator {
public:
    using ProgressCallback = std::function<void(float, const std::vector<NoteData>&)>;
    using CompleteCallback = std::function<void(const std::vector<NoteData>&)>;
    using ErrorCallback = std::function<void(const std::string&)>;

    static constexpr std::array<std::uint8_t, 5> lowestNotes{60, 72, 84, 96, 120};
    static constexpr std::array<std::uint8_t, 5> highestNotes{64, 76, 88, 102, 124};
    // Notes held this many ticks or fewer are short notes.
    static constexpr std::uint64_t kShortNoteTicks = 86;

    // Empty input goes to OnError; a file that does not parse throws MidiLoadError. Any
    // callback may be empty.
    void GenerateNotes(std::span<const std::uint8_t> source, Difficulty difficulty, const ProgressCallback& OnProgress,
                       const CompleteCallback& OnComplete, const ErrorCallback& OnError);

    [[nodiscard]] static Difficulty GetSuitableDifficulty(std::uint8_t note);
};

}  // namespace starhop
