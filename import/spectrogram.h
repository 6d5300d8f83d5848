#pragma once
// A magnitude spectrogram of a song (short-time Fourier transform, Hann window), kept up to a
// chosen frequency, and its harmonic part: the sound that holds still in time rather than in
// frequency, with drums' broadband strokes taken out.
#include <cstddef>
#include <memory>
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

// Magnitude spectra of single windows (Hann), scaled to the amplitude of the sine that made them,
// for where only a few frames are wanted.
class WindowSpectrum {
public:
    explicit WindowSpectrum(std::size_t window);  // a power of two
    ~WindowSpectrum();
    WindowSpectrum(const WindowSpectrum&) = delete;
    WindowSpectrum& operator=(const WindowSpectrum&) = delete;

    // `window` samples from `samples` on; bins 0 .. window / 2.
    [[nodiscard]] const std::vector<float>& Compute(const float* samples);
    [[nodiscard]] std::size_t Window() const { return hann_.size(); }

private:
    struct Fft;
    std::unique_ptr<Fft> fft_;
    std::vector<float> hann_;
    float scale_ = 0;
    std::vector<float> magnitude_;
};

// Frames every `hop` samples with a `window`-sample window (a power of two).
[[nodiscard]] Spectrogram ComputeSpectrogram(const std::vector<float>& mono, int frequency, std::size_t window,
                                             std::size_t hop, float keepHz);

// Soft-masked harmonic part: each cell weighted by how much a median along time (sustained
// sound) outweighs a median along frequency (a stroke) there. Of `count` frames from `first`
// on, the same as those frames of the whole, so a long song is taken a stretch at a time.
[[nodiscard]] Spectrogram HarmonicPart(const Spectrogram& spectrogram, std::size_t timeKernel,
                                       std::size_t frequencyKernel, std::size_t first = 0,
                                       std::size_t count = static_cast<std::size_t>(-1));

}  // namespace starhop
