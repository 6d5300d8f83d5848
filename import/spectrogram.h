#pragma once
// A magnitude spectrogram of a song (short-time Fourier transform, Hann window), kept up to a
// chosen frequency, and its harmonic part: the sound that holds still in time rather than in
// frequency, with drums' broadband strokes taken out.
#include <cstddef>
#include <vector>

namespace starhop {

struct Spectrogram {
    std::size_t frames = 0;
    std::size_t bins = 0;  // kept per frame, from 0 Hz
    float binHz = 0;
    float hopSeconds = 0;
    float windowSeconds = 0;
    std::vector<float> magnitude;  // frames x bins
    std::vector<float> flux;       // per frame: the rise of log magnitude over all bins, the onset envelope

    [[nodiscard]] const float* Frame(std::size_t frame) const { return magnitude.data() + frame * bins; }
    // The middle of a frame's window, in seconds.
    [[nodiscard]] float FrameTime(std::size_t frame) const {
        return static_cast<float>(frame) * hopSeconds + windowSeconds / 2;
    }
};

// Frames every `hop` samples with a `window`-sample window (a power of two).
[[nodiscard]] Spectrogram ComputeSpectrogram(const std::vector<float>& mono, int frequency, std::size_t window,
                                             std::size_t hop, float keepHz);

// Soft-masked harmonic part: each cell weighted by how much a median along time (sustained
// sound) outweighs a median along frequency (a stroke) there.
[[nodiscard]] Spectrogram HarmonicPart(const Spectrogram& spectrogram, std::size_t timeKernel,
                                       std::size_t frequencyKernel);

}  // namespace starhop
