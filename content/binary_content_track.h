#pragma once
// A track of a Standard MIDI File, and the one time-ordered track all tracks combine into.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "content/binary_content_event.h"
#include "content/large_block_allocator.h"

namespace starhop {

struct BinaryContentTrack {
    // Events of status 0x90, velocity 0 included.
    std::uint32_t notesPlayed = 0;
    // Sum of the events' sampleTime.
    std::uint64_t totalTime = 0;
    std::vector<std::uint8_t> programs;
    std::vector<std::uint8_t> drumPrograms;
    // In file order; the events live in one block that the file object owns for all its tracks.
    std::span<BinaryContentEvent> midiEvents;
    std::string trackName;
    std::string lyricText;
    std::string markerText;
};

// Holds the very event objects of the tracks (combining rewrites their sampleTime).
struct BinaryContentCombinedTrack {
    std::uint32_t notesPlayed = 0;
    std::uint64_t totalTime = 0;
    std::vector<std::uint8_t> programs;
    std::vector<std::uint8_t> drumPrograms;
    std::vector<BinaryContentEvent*, LargeBlockAllocator<BinaryContentEvent*>> midiEvents;
};

}  // namespace starhop
