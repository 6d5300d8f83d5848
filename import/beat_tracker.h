#pragma once
// The beat of a song from its onset envelope: the tempo from the envelope's autocorrelation (the
// metrical level whose pulses are about as strong as those of the level above it: beats, not
// their subdivisions), then the beats by dynamic programming, each on a strong onset and a
// steady step from the last, so a slowly drifting tempo is followed.
#include <vector>

namespace starhop {

// The beat periods the tracker considers; the charter reads the tracked beats with the same.
inline constexpr float kFastestBeatSeconds = 0.25F;  // 240 BPM
inline constexpr float kSlowestBeatSeconds = 2.0F;   // 30 BPM

struct BeatTrack {
    std::vector<float> beats;  // seconds, ascending, over the whole envelope
    float period = 0;          // seconds, the tempo the beats were tracked at
};

// `envelope` holds one value every `hopSeconds`, the first at `firstSeconds`. Empty when no
// steady beat shows.
[[nodiscard]] BeatTrack TrackBeats(const std::vector<float>& envelope, float hopSeconds, float firstSeconds);

}  // namespace starhop
