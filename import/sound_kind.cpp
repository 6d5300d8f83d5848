/*
 * Tells music from silence, noise and speech by measures taken before it is called. ClassifySound
 * settles silence first, then walks the frames once to gather flatness, pauses and steadiness, and
 * only then compares them with the thresholds. Music is the default kind, and a clear beat
 * overrides the noise and speech tests. Why turns the resulting kind into a sentence for the
 * player.
 */
#include "import/sound_kind.h"

#include <algorithm>
#include <cmath>

namespace starhop {

namespace {
constexpr float kSilentDb = -60;        // the song's loud moments below this: silence
constexpr float kClearBeat = 2.0F;      // beat clarity above which any sound is music
constexpr float kNoiseFlatness = 0.7F;  // white noise scores about 0.5, a tune far less
constexpr float kPauseBelowDb = 25;
constexpr float kSpeechPauses = 0.12F;
constexpr float kSpeechSteadiness = 0.3F;
constexpr std::size_t kNoteFrames = 8;  // about 90 ms at the charter's hop
constexpr std::size_t kFlatnessEvery = 4;

// Takes a copy because nth_element reorders it. The position rounds down, so 0.95 of ten values
// picks index 8 of the sorted order.
float Quantile(std::vector<float> values, float q) {
    if (values.empty()) return 0;
    const auto at = values.begin() + static_cast<std::ptrdiff_t>(q * static_cast<float>(values.size() - 1));
    std::nth_element(values.begin(), at, values.end());
    return *at;
}
}  // namespace

std::string SoundTraits::Why() const {
    switch (kind) {
        case SoundKind::Silence: return "it is silent: there is nothing to hop to";
        case SoundKind::Noise:
            return "it sounds like noise, not music: no notes start in it and no beat runs through it";
        case SoundKind::Speech:
            return "it sounds like speech, not music: no beat runs through it and its pitch never holds a note";
        case SoundKind::Music: break;
    }
    return {};
}

SoundTraits ClassifySound(const Spectrogram& spectrogram, const PitchSalience& salience,
                          const std::vector<float>& levelDb, float beatClarity) {
    SoundTraits traits;
    const float loud = Quantile(levelDb, 0.95F);
    // The empty test must come first, as max_element would have nothing to point at. Silence
    // returns with the other measures still zero.
    if (levelDb.empty() || *std::max_element(levelDb.begin(), levelDb.end()) < kSilentDb) {
        traits.kind = SoundKind::Silence;
        return traits;
    }
    std::size_t sounding = 0, paused = 0, voiced = 0, steady = 0, flatFrames = 0;
    double flatness = 0;
    for (std::size_t f = 0; f < spectrogram.frames && f < levelDb.size(); ++f) {
        // With loud moments at -12 dB, frames below -37 dB are pauses.
        if (levelDb[f] < loud - kPauseBelowDb) {
            ++paused;
            continue;
        }
        ++sounding;
        // Flatness changes slowly: every fourth frame tells it as well.
        if (f % kFlatnessEvery == 0) {
            const float* row = spectrogram.Frame(f);
            double logSum = 0, sum = 0;
            for (std::size_t b = 1; b < spectrogram.bins; ++b) {
                // The small offset keeps the logarithm finite when a bin is zero.
                logSum += std::log(static_cast<double>(row[b]) + 1e-9);
                sum += row[b];
            }
            const auto bins = static_cast<double>(spectrogram.bins - 1);
            ++flatFrames;
            // Geometric over arithmetic mean of the magnitudes: equal bins give 1, while two bins
            // of 1 and 4 give 2 / 2.5 = 0.8.
            if (sum > 0) flatness += std::exp(logSum / bins) / (sum / bins);
        }
        // Both ends must sound, so a tone dying into a pause does not count as unsteady.
        if (f + kNoteFrames < salience.frames && f + kNoteFrames < levelDb.size() &&
            levelDb[f + kNoteFrames] >= loud - kPauseBelowDb) {
            const float* now = salience.Frame(f);
            const float* later = salience.Frame(f + kNoteFrames);
            const auto pitch = std::max_element(now, now + PitchSalience::kPitches) - now;
            const auto next = std::max_element(later, later + PitchSalience::kPitches) - later;
            ++voiced;
            // A strongest pitch moving from 40 to 41 still counts as held; a move to 42 does not.
            if (std::abs(pitch - next) <= 1) ++steady;
        }
    }
    const auto frames = static_cast<float>(std::max<std::size_t>(1, sounding + paused));
    traits.flatness = flatFrames > 0 ? static_cast<float>(flatness / static_cast<double>(flatFrames)) : 0.0F;
    traits.pauses = static_cast<float>(paused) / frames;
    traits.steadiness = voiced > 0 ? static_cast<float>(steady) / static_cast<float>(voiced) : 0.0F;
    // Tested after the measures are filled in, so the caller gets them for music too.
    if (beatClarity >= kClearBeat) return traits;
    if (traits.flatness >= kNoiseFlatness) {
        traits.kind = SoundKind::Noise;
    } else if (traits.pauses >= kSpeechPauses && traits.steadiness < kSpeechSteadiness) {
        traits.kind = SoundKind::Speech;
    }
    return traits;
}

}  // namespace starhop
