#include "import/spectrogram.h"

#include <aubio/aubio.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>

#include "import/import_error.h"

namespace starhop {

namespace {

struct AubioDeleter {
    void operator()(aubio_fft_t* o) const { del_aubio_fft(o); }
    void operator()(fvec_t* v) const { del_fvec(v); }
};
template <class T>
using AubioPtr = std::unique_ptr<T, AubioDeleter>;

// Brings magnitudes to the amplitude of the sine that made them.
constexpr float kFluxCompression = 100;

// The median of every `kernel` values (odd) around each of `count` values `stride` apart,
// zeros past the ends, kept as a sorted window that one value leaves and one joins per step.
class RunningMedian {
public:
    explicit RunningMedian(std::size_t kernel) : window_(kernel | 1U, 0.0F) {}

    void Run(const float* in, std::size_t count, std::size_t stride, float* out, std::size_t outStride) {
        const std::size_t reach = window_.size() / 2;
        const auto at = [&](std::size_t i) { return i < count ? in[i * stride] : 0.0F; };
        std::fill(window_.begin(), window_.end(), 0.0F);
        for (std::size_t i = 0; i < reach && i < count; ++i) Replace(0.0F, at(i));
        for (std::size_t i = 0; i < count; ++i) {
            Replace(i >= reach + 1 ? at(i - reach - 1) : 0.0F, at(i + reach));
            out[i * outStride] = window_[reach];
        }
    }

private:
    void Replace(float leaving, float joining) {
        auto gone = std::lower_bound(window_.begin(), window_.end(), leaving);
        auto place = std::lower_bound(window_.begin(), window_.end(), joining);
        if (place <= gone) {
            std::move_backward(place, gone, gone + 1);
            *place = joining;
        } else {
            std::move(gone + 1, place, gone);
            *(place - 1) = joining;
        }
    }

    std::vector<float> window_;
};

}  // namespace

Spectrogram ComputeSpectrogram(const std::vector<float>& mono, int frequency, std::size_t window, std::size_t hop,
                               float keepHz) {
    Spectrogram result;
    const auto rate = static_cast<float>(frequency);
    result.binHz = rate / static_cast<float>(window);
    result.hopSeconds = static_cast<float>(hop) / rate;
    result.windowSeconds = static_cast<float>(window) / rate;
    const std::size_t half = window / 2;
    result.bins = std::min(half + 1, static_cast<std::size_t>(keepHz / result.binHz) + 1);
    result.frames = mono.size() >= window ? (mono.size() - window) / hop + 1 : 0;
    result.magnitude.assign(result.frames * result.bins, 0.0F);
    result.flux.assign(result.frames, 0.0F);
    if (result.frames == 0) return result;

    AubioPtr<aubio_fft_t> fft(new_aubio_fft(static_cast<uint_t>(window)));
    AubioPtr<fvec_t> input(new_fvec(static_cast<uint_t>(window)));
    AubioPtr<fvec_t> spectrum(new_fvec(static_cast<uint_t>(window)));
    if (!fft || !input || !spectrum) throw ImportError("aubio cannot make a Fourier transform of this size");
    std::vector<float> hann(window);
    double windowSum = 0;
    for (std::size_t i = 0; i < window; ++i) {
        hann[i] = static_cast<float>(
            0.5 - 0.5 * std::cos(2 * std::numbers::pi * static_cast<double>(i) / static_cast<double>(window)));
        windowSum += hann[i];
    }
    const auto scale = static_cast<float>(2 / windowSum);
    std::vector<float> logPrevious(half + 1, 0.0F);
    for (std::size_t frame = 0; frame < result.frames; ++frame) {
        const float* samples = mono.data() + frame * hop;
        for (std::size_t i = 0; i < window; ++i) input->data[i] = samples[i] * hann[i];
        aubio_fft_do_complex(fft.get(), input.get(), spectrum.get());
        float* row = result.magnitude.data() + frame * result.bins;
        float rise = 0;
        for (std::size_t bin = 0; bin <= half; ++bin) {
            const float re = spectrum->data[bin];
            const float im = bin == 0 || bin == half ? 0.0F : spectrum->data[window - bin];
            const float magnitude = std::sqrt(re * re + im * im) * scale;
            if (bin < result.bins) row[bin] = magnitude;
            const float logMagnitude = std::log1p(kFluxCompression * magnitude);
            if (frame > 0) rise += std::max(0.0F, logMagnitude - logPrevious[bin]);
            logPrevious[bin] = logMagnitude;
        }
        result.flux[frame] = rise;
    }
    return result;
}

Spectrogram HarmonicPart(const Spectrogram& spectrogram, std::size_t timeKernel, std::size_t frequencyKernel) {
    Spectrogram harmonic = spectrogram;
    const std::size_t frames = spectrogram.frames;
    const std::size_t bins = spectrogram.bins;
    if (frames == 0 || bins == 0) return harmonic;
    std::vector<float> alongTime(frames * bins);
    std::vector<float> alongFrequency(frames * bins);
    RunningMedian timeMedian(timeKernel);
    for (std::size_t bin = 0; bin < bins; ++bin) {
        timeMedian.Run(spectrogram.magnitude.data() + bin, frames, bins, alongTime.data() + bin, bins);
    }
    RunningMedian frequencyMedian(frequencyKernel);
    for (std::size_t frame = 0; frame < frames; ++frame) {
        frequencyMedian.Run(spectrogram.Frame(frame), bins, 1, alongFrequency.data() + frame * bins, 1);
    }
    for (std::size_t i = 0; i < frames * bins; ++i) {
        const float h = alongTime[i] * alongTime[i];
        const float p = alongFrequency[i] * alongFrequency[i];
        harmonic.magnitude[i] = h + p > 0 ? spectrogram.magnitude[i] * h / (h + p) : 0.0F;
    }
    return harmonic;
}

}  // namespace starhop
