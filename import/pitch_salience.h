#pragma once
// Pitch salience: for every frame of a (harmonic) spectrogram and every semitone, how strongly a
// harmonic tone at that pitch sounds, its partials summed with weights falling by partial number.
// The melody of most music is the voice with the most salience.
#include <cstddef>
#include <vector>

#include "import/spectrogram.h"

namespace starhop {

struct PitchSalience {
    static constexpr int kLowestMidi = 28;
    static constexpr int kHighestMidi = 100;
    static constexpr std::size_t kPitches = kHighestMidi - kLowestMidi + 1;
    std::size_t frames = 0;
    std::vector<float> salience;  // frames x kPitches

    [[nodiscard]] const float* Frame(std::size_t frame) const { return salience.data() + frame * kPitches; }
};

[[nodiscard]] PitchSalience ComputePitchSalience(const Spectrogram& spectrogram);

}  // namespace starhop
