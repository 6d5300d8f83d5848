#include "import/spectrogram.h"

#include <aubio/aubio.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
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

// ln(1 + x) for x >= 0 within about 1e-4 of the library's, at a fraction of its cost: the onset
// envelope takes it for every bin of every frame, as much work as the rest of the spectrogram.
float FastLog1p(float x) {
    const float y = 1.0F + x;
    const auto bits = std::bit_cast<std::uint32_t>(y);
    const int exponent = static_cast<int>((bits >> 23) & 0xFF) - 127;
    // The mantissa m in [1, 2): ln(m) by a polynomial in t = m - 1.
    const float t = std::bit_cast<float>((bits & 0x007FFFFFU) | 0x3F800000U) - 1.0F;
    const float lnMantissa =
        t * (0.99949556F + t * (-0.49190896F + t * (0.28947478F + t * (-0.13606275F + t * 0.03215845F))));
    return static_cast<float>(exponent) * 0.69314718F + lnMantissa;
}

// A sorted window of `kernel` values (odd), zeros at first: one value leaves and one joins per
// step, and the middle one is the median.
class SortedWindow {
public:
    // Setting the lowest bit makes an even kernel odd, so there is a true middle: 16 becomes 17,
    // with a reach of 8.
    explicit SortedWindow(std::size_t kernel) : window_(kernel | 1U, 0.0F) {}

    // Linear scans: for windows this small they beat a binary search's mispredicted branches.
    void Replace(float leaving, float joining) {
        // `leaving` must be a value now in the window, as the search has no end check.
        // MedianFilter keeps to this by handing back exactly what it put in, or one of the zeros
        // from the start.
        std::size_t at = 0;
        while (window_[at] != leaving) ++at;
        // The gap left behind travels to where the newcomer belongs, shifting values by one. In 1
        // 3 5, replacing 5 by 2 moves the 3 up and gives 1 2 3.
        if (joining < leaving) {
            while (at > 0 && window_[at - 1] > joining) {
                window_[at] = window_[at - 1];
                --at;
            }
        } else {
            while (at + 1 < window_.size() && window_[at + 1] < joining) {
                window_[at] = window_[at + 1];
                ++at;
            }
        }
        window_[at] = joining;
    }
    [[nodiscard]] float Median() const { return window_[window_.size() / 2]; }
    [[nodiscard]] std::size_t Reach() const { return window_.size() / 2; }

private:
    std::vector<float> window_;
};

// out[i] = the median of in[i - reach .. i + reach], zeros past the ends, for `count` values
// `stride` apart; `width` neighbouring sequences at once, so that each step reads whole cache
// lines.
void MedianFilter(const float* in, std::size_t count, std::size_t stride, std::size_t width, std::size_t kernel,
                  float* out) {
    std::vector<SortedWindow> windows(width, SortedWindow(kernel));
    const std::size_t reach = windows.front().Reach();
    const auto at = [&](std::size_t i, std::size_t k) { return i < count ? in[i * stride + k] : 0.0F; };
    // Takes in the first `reach` values ahead of time, so that step 0 below only has to add
    // in[reach] to be centred on in[0].
    for (std::size_t i = 0; i < reach && i < count; ++i) {
        for (std::size_t k = 0; k < width; ++k) windows[k].Replace(0.0F, at(i, k));
    }
    for (std::size_t i = 0; i < count; ++i) {
        for (std::size_t k = 0; k < width; ++k) {
            // The value just behind the window leaves; until there is one, a starting zero does.
            // With reach 2, in[0] leaves at i = 3, whose window is 1 to 5. As old inputs are read
            // again here, `out` must not overlap `in`.
            windows[k].Replace(i >= reach + 1 ? at(i - reach - 1, k) : 0.0F, at(i + reach, k));
            out[i * stride + k] = windows[k].Median();
        }
    }
}

}  // namespace

struct WindowSpectrum::Fft {
    AubioPtr<aubio_fft_t> fft;
    AubioPtr<fvec_t> input;
    AubioPtr<fvec_t> spectrum;
};

WindowSpectrum::WindowSpectrum(std::size_t window)
    : fft_(std::make_unique<Fft>(Fft{AubioPtr<aubio_fft_t>(new_aubio_fft(static_cast<uint_t>(window))),
                                     AubioPtr<fvec_t>(new_fvec(static_cast<uint_t>(window))),
                                     AubioPtr<fvec_t>(new_fvec(static_cast<uint_t>(window)))})),
      hann_(window),
      magnitude_(window / 2 + 1, 0.0F) {
    // If one of the three could not be made, the throw still frees the others, since fft_ already
    // owns them.
    if (!fft_->fft || !fft_->input || !fft_->spectrum) {
        throw ImportError("aubio cannot make a Fourier transform of this size");
    }
    double windowSum = 0;
    for (std::size_t i = 0; i < window; ++i) {
        hann_[i] = static_cast<float>(
            0.5 - 0.5 * std::cos(2 * std::numbers::pi * static_cast<double>(i) / static_cast<double>(window)));
        windowSum += hann_[i];
    }
    // A real sine splits evenly between a positive and a negative frequency, hence the 2; dividing
    // by the window's sum undoes the Hann weighting. For 2048 samples the sum is 1024.
    scale_ = static_cast<float>(2 / windowSum);
}

// Defined here because unique_ptr can only delete an Fft whose definition is known.
WindowSpectrum::~WindowSpectrum() = default;

const std::vector<float>& WindowSpectrum::Compute(const float* samples) {
    const std::size_t window = hann_.size();
    const std::size_t half = window / 2;
    fvec_t& input = *fft_->input;
    const fvec_t& spectrum = *fft_->spectrum;
    for (std::size_t i = 0; i < window; ++i) input.data[i] = samples[i] * hann_[i];
    aubio_fft_do_complex(fft_->fft.get(), &input, fft_->spectrum.get());
    for (std::size_t bin = 0; bin <= half; ++bin) {
        const float re = spectrum.data[bin];
        // aubio packs real parts upward from index 0 and imaginary parts downward from the end:
        // with a window of 8, bin 1 has its imaginary part at 7 and bin 3 at 5. The first and last
        // bins have none.
        const float im = bin == 0 || bin == half ? 0.0F : spectrum.data[window - bin];
        magnitude_[bin] = std::sqrt(re * re + im * im) * scale_;
    }
    return magnitude_;
}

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

    WindowSpectrum transform(window);
    std::vector<float> logPrevious(half + 1, 0.0F);
    for (std::size_t frame = 0; frame < result.frames; ++frame) {
        const std::vector<float>& magnitude = transform.Compute(mono.data() + frame * hop);
        std::copy_n(magnitude.begin(), result.bins,
                    result.magnitude.begin() + static_cast<std::ptrdiff_t>(frame * result.bins));
        float rise = 0;
        for (std::size_t bin = 0; bin <= half; ++bin) {
            const float logMagnitude = FastLog1p(kFluxCompression * magnitude[bin]);
            if (frame > 0) rise += std::max(0.0F, logMagnitude - logPrevious[bin]);
            logPrevious[bin] = logMagnitude;
        }
        result.flux[frame] = rise;
    }
    return result;
}

Spectrogram HarmonicPart(const Spectrogram& spectrogram, std::size_t timeKernel, std::size_t frequencyKernel,
                         std::size_t first, std::size_t count) {
    Spectrogram harmonic;
    first = std::min(first, spectrogram.frames);
    count = std::min(count, spectrogram.frames - first);
    harmonic.frames = count;
    harmonic.bins = spectrogram.bins;
    harmonic.binHz = spectrogram.binHz;
    harmonic.hopSeconds = spectrogram.hopSeconds;
    harmonic.windowSeconds = spectrogram.windowSeconds;
    const std::size_t bins = spectrogram.bins;
    harmonic.magnitude.assign(count * bins, 0.0F);
    if (count == 0 || bins == 0) return harmonic;
    // The medians along time first, over the frames asked for and the kernel's reach around them
    // (so a stretch comes out as it would within the whole).
    const std::size_t reach = timeKernel / 2;
    const std::size_t from = first >= reach ? first - reach : 0;
    const std::size_t to = std::min(spectrogram.frames, first + count + reach);
    std::vector<float> alongTime((to - from) * bins, 0.0F);
    constexpr std::size_t kBlock = 16;
    for (std::size_t bin = 0; bin < bins; bin += kBlock) {
        MedianFilter(spectrogram.magnitude.data() + from * bins + bin, to - from, bins, std::min(kBlock, bins - bin),
                     timeKernel, alongTime.data() + bin);
    }
    std::vector<float> alongFrequency(bins);
    for (std::size_t frame = 0; frame < count; ++frame) {
        const float* magnitude = spectrogram.Frame(first + frame);
        MedianFilter(magnitude, bins, 1, 1, frequencyKernel, alongFrequency.data());
        const float* held = alongTime.data() + (first + frame - from) * bins;
        float* row = harmonic.magnitude.data() + frame * bins;
        for (std::size_t bin = 0; bin < bins; ++bin) {
            const float h = held[bin] * held[bin];
            const float p = alongFrequency[bin] * alongFrequency[bin];
            row[bin] = h + p > 0 ? magnitude[bin] * h / (h + p) : 0.0F;
        }
    }
    return harmonic;
}

}  // namespace starhop
