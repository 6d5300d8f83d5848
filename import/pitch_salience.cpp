#include "import/pitch_salience.h"

#include <algorithm>
#include <cmath>

namespace starhop {

namespace {

constexpr int kPartials = 8;
constexpr float kPartialWeight = 0.8F;  // each partial counts this much less than the one below

struct Partial {
    std::size_t pitch;
    std::size_t firstBin;
    std::size_t lastBin;
    float weight;
};

// The A-weighting curve, as an amplitude factor: how loud a partial at `hz` sounds to a listener
// next to one at 1 kHz. The low register of bass and kick weighs little in what one hears as the tune.
double Loudness(double hz) {
    const double f2 = hz * hz;
    const double ra =
        12194.0 * 12194.0 * f2 * f2 /
        ((f2 + 20.6 * 20.6) * std::sqrt((f2 + 107.7 * 107.7) * (f2 + 737.9 * 737.9)) * (f2 + 12194.0 * 12194.0));
    return ra * 1.2589;  // 0 dB at 1 kHz
}

// Each partial looks for its peak within half a semitone of where it should be.
std::vector<Partial> Partials(const Spectrogram& spectrogram) {
    std::vector<Partial> partials;
    for (std::size_t pitch = 0; pitch < PitchSalience::kPitches; ++pitch) {
        const double hz = 440.0 * std::pow(2.0, (static_cast<double>(pitch) + PitchSalience::kLowestMidi - 69) / 12.0);
        float weight = 1;
        for (int partial = 1; partial <= kPartials; ++partial, weight *= kPartialWeight) {
            const double centre = hz * partial / spectrogram.binHz;
            const double low = centre * std::pow(2.0, -1.0 / 24);
            const double high = centre * std::pow(2.0, 1.0 / 24);
            if (high + 1 >= static_cast<double>(spectrogram.bins)) break;
            auto first = static_cast<std::size_t>(std::ceil(low));
            auto last = static_cast<std::size_t>(std::floor(high));
            if (first > last) first = last = static_cast<std::size_t>(std::lround(centre));
            partials.push_back({pitch, first, last, weight * static_cast<float>(Loudness(hz * partial))});
        }
    }
    return partials;
}

}  // namespace

PitchSalience ComputePitchSalience(const Spectrogram& spectrogram) {
    PitchSalience result;
    result.frames = spectrogram.frames;
    result.salience.assign(result.frames * PitchSalience::kPitches, 0.0F);
    const std::vector<Partial> partials = Partials(spectrogram);
    for (std::size_t frame = 0; frame < spectrogram.frames; ++frame) {
        const float* magnitude = spectrogram.Frame(frame);
        float* row = result.salience.data() + frame * PitchSalience::kPitches;
        for (const Partial& partial : partials) {
            const float peak = *std::max_element(magnitude + partial.firstBin, magnitude + partial.lastBin + 1);
            row[partial.pitch] += partial.weight * peak;
        }
    }
    return result;
}

}  // namespace starhop
