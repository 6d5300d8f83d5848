#pragma once
// A track of a Standard MIDI File, and the one time-ordered track all tracks combine into.
#include <cstdint>
#include <string>
#include <vector>

#include "content/binary_content_events.h"

namespace starhop {

struct BinaryContentTrack {
    // Events of status 0x90, velocity 0 included.
    std::uint32_t notesPlayed = 0;
    // Sum of the events' deltas as read.
    std::uint64_t totalTime = 0;
    std::vector<std::uint8_t> programs;
    std::vector<std::uint8_t> drumPrograms;
    // In file order; once the file is combined, each event's sampleTime is its delta within the
    // combined track, as the combined track shows it.
    BinaryContentTrackEvents midiEvents;
    std::string trackName;
    std::string lyricText;
    std::string markerText;
};

// The same events as the tracks, in time order.
struct BinaryContentCombinedTrack {
    std::uint32_t notesPlayed = 0;
    std::uint64_t totalTime = 0;
    std::vector<std::uint8_t> programs;
    std::vector<std::uint8_t> drumPrograms;
    BinaryContentCombinedEvents midiEvents;
};

}  // namespace starhop
