#pragma once
// Whether a sound is music at all, from what charting has measured anyway: steady noise is
// flat across the spectrum; speech stops every second or so and its pitch glides, while a tune
// holds its notes; music with a beat shows it clearly in the onset envelope's periodicity.
#include <string>
#include <vector>

#include "import/pitch_salience.h"
#include "import/spectrogram.h"

namespace starhop {

enum class SoundKind { Music, Silence, Noise, Speech };

struct SoundTraits {
    SoundKind kind = SoundKind::Music;
    float flatness = 0;    // mean spectral flatness of the sounding frames: near 0.5 for white noise
    float pauses = 0;      // share of frames 25 dB or more below the loud ones
    float steadiness = 0;  // share of voiced frames whose pitch holds for a note's length
    // Why it is no music, for the player ("it sounds like noise: ..."); empty for music.
    [[nodiscard]] std::string Why() const;
};

// `levelDb` per hop of the spectrogram; `beatClarity` from the beat tracker.
[[nodiscard]] SoundTraits ClassifySound(const Spectrogram& spectrogram, const PitchSalience& salience,
                                        const std::vector<float>& levelDb, float beatClarity);

}  // namespace starhop
