/*
 * Feeds interleaved audio to libebur128 for the integrated loudness and estimates the true peak
 * alongside with its own interpolator. Add drives both: it hands the block to the library, then
 * runs each channel through a short history and raises one peak shared by all channels. Histories
 * and peak persist between calls, so a song can arrive in blocks of any size. The two readers
 * report what has gathered so far.
 */
#include "import/loudness.h"

#include <ebur128.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

namespace starhop {

namespace {
constexpr int kPhases = 4;
// Samples whose louder neighbour reaches this share of the peak so far are oversampled.
constexpr float kGate = 0.5F;

// The three in-between phases of a windowed-sinc interpolator, 12 taps each.
struct Interpolator {
    std::array<std::array<float, 12>, kPhases - 1> taps{};
    Interpolator() {
        for (int p = 1; p < kPhases; ++p) {
            const double fraction = static_cast<double>(p) / kPhases;
            for (int k = 0; k < 12; ++k) {
                // Between history[5] and history[6]: distance from tap k.
                const double x = fraction + 5 - k;
                const double sinc = x == 0 ? 1.0 : std::sin(std::numbers::pi * x) / (std::numbers::pi * x);
                // The window would reach zero 6.5 samples out; the farthest tap is 5.75 away, so
                // all twelve contribute.
                const double window = 0.5 + 0.5 * std::cos(std::numbers::pi * x / 6.5);
                taps[static_cast<std::size_t>(p - 1)][static_cast<std::size_t>(k)] = static_cast<float>(sinc * window);
            }
        }
    }
};

const Interpolator& Taps() {
    static const Interpolator interpolator;
    return interpolator;
}
}  // namespace

struct LoudnessMeter::Meter {
    ebur128_state* state = nullptr;
    Meter() = default;
    Meter(const Meter&) = delete;
    Meter& operator=(const Meter&) = delete;
    ~Meter() {
        if (state != nullptr) ebur128_destroy(&state);
    }
};

LoudnessMeter::LoudnessMeter(int channels, int frequency)
    : meter_(std::make_unique<Meter>()),
      channels_(std::max(1, channels)),
      history_(static_cast<std::size_t>(std::max(1, channels))) {
    // A failed init leaves the state null: Add then skips the library and IntegratedLufs gives
    // -inf, while the peak is still measured.
    meter_->state = ebur128_init(static_cast<unsigned>(channels_), static_cast<unsigned long>(std::max(1, frequency)),
                                 EBUR128_MODE_I);
}

LoudnessMeter::~LoudnessMeter() = default;

void LoudnessMeter::Add(const float* frames, std::size_t count) {
    if (meter_->state != nullptr) ebur128_add_frames_float(meter_->state, frames, count);
    const Interpolator& interpolator = Taps();
    const auto channels = static_cast<std::size_t>(channels_);
    for (std::size_t c = 0; c < channels; ++c) {
        Channel& channel = history_[c];
        for (std::size_t f = 0; f < count; ++f) {
            const float sample = frames[f * channels + c];
            channel.history[channel.next] = sample;
            // Written twice, kTaps apart, so the window starting at `next` is contiguous: once
            // slot 0 is filled, `next` is 1 and h spans slots 1 to 12, the newest sample in slot
            // 12.
            channel.history[channel.next + kTaps] = sample;
            channel.next = channel.next + 1 == kTaps ? 0 : channel.next + 1;
            const float* h = channel.history.data() + channel.next;  // oldest first
            const float a = std::abs(h[5]), b = std::abs(h[6]);
            peak_ = std::max(peak_, b);
            // With a peak of 0.8, neighbours of 0.3 and 0.35 fall short of 0.4 and cost no
            // filtering.
            if (std::max(a, b) < kGate * peak_) continue;
            for (const auto& phase : interpolator.taps) {
                float value = 0;
                for (std::size_t k = 0; k < kTaps; ++k) value += phase[k] * h[k];
                peak_ = std::max(peak_, std::abs(value));
            }
        }
    }
}

double LoudnessMeter::IntegratedLufs() const {
    double lufs = -std::numeric_limits<double>::infinity();
    if (meter_->state == nullptr || ebur128_loudness_global(meter_->state, &lufs) != EBUR128_SUCCESS)
        return -std::numeric_limits<double>::infinity();
    return lufs;
}

double LoudnessMeter::TruePeakDb() const {
    // A peak of 1.0 gives 0 dB and 0.5 about -6 dB; in-between peaks above 1.0 come out positive.
    return peak_ > 0 ? 20 * std::log10(static_cast<double>(peak_)) : -std::numeric_limits<double>::infinity();
}

}  // namespace starhop
