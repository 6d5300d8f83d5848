#pragma once
// The beat of a song from its onset envelope: the tempo from the envelope's autocorrelation, then
// the beats by dynamic programming, each on a strong onset and a steady step from the last, so a
// slowly drifting tempo is followed.
//
// The tempo is chosen at the level a listener taps: the fastest level whose pulses are about as
// strong as the level above it (beats, not their subdivisions) is only a start; its half, double
// and (where the pulses group in threes) 3:2 and 2:3 relatives compete, each scored by its pulse
// strength times a prior of perceived tempo centred near 120 BPM. The choice is confident when it
// wins clearly and the bars above it (three or four beats) show in the envelope too.
#include <vector>

namespace starhop {

// The beat periods the tracker considers; the charter reads the tracked beats with the same.
inline constexpr float kFastestBeatSeconds = 0.25F;  // 240 BPM
inline constexpr float kSlowestBeatSeconds = 2.0F;   // 30 BPM

struct BeatTrack {
    std::vector<float> beats;  // seconds, ascending, over the whole envelope
    float period = 0;          // seconds, the tempo the beats were tracked at
    // How clearly the chosen level beat its rivals and its bars show, 0..1; 0.5 and above is
    // clear enough to tell a player.
    float confidence = 0;
    // The beat's pulse strength against the envelope's mean periodicity over all tempi: about 1
    // for noise or speech, well above for anything with a beat.
    float clarity = 0;
};

// Weight of a tempo in what listeners tap: 1 at 120 BPM, falling by octaves.
[[nodiscard]] double PerceivedTempoPrior(double bpm);

// `envelope` holds one value every `hopSeconds`, the first at `firstSeconds`. Empty when no
// steady beat shows.
[[nodiscard]] BeatTrack TrackBeats(const std::vector<float>& envelope, float hopSeconds, float firstSeconds);

}  // namespace starhop
