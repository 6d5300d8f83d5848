/*
 * Collects the signed errors of metronome taps and condenses them into an offset. Tap measures
 * each song time against its nearest click and appends the error; Result works on that list
 * without changing it, so it can be asked again after further taps. Result takes the median twice
 * before averaging: once to find the centre, once over the distances from it to decide which taps
 * to drop.
 */
#include "screens/offset_calibration.h"

#include <algorithm>
#include <cmath>

#include "screens/timing_settings.h"

namespace starhop {

namespace {
// Takes its own copy because nth_element reorders the values. For an even count the lower middle
// is the largest value left of `mid`: {1, 2, 3, 4} gives (2 + 3) / 2 = 2.5.
double Median(std::vector<double> values) {
    if (values.empty()) return 0;
    const std::size_t mid = values.size() / 2;
    std::nth_element(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(mid), values.end());
    const double upper = values[mid];
    if (values.size() % 2 != 0) return upper;
    return (*std::max_element(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(mid)) + upper) / 2;
}
}  // namespace

// A period of zero or less becomes one second, since Tap divides by it.
OffsetCalibration::OffsetCalibration(double firstClickSeconds, double periodSeconds)
    : first_(firstClickSeconds), period_(periodSeconds > 0 ? periodSeconds : 1.0) {
    errorsMs_.reserve(64);
}

bool OffsetCalibration::Tap(double songSeconds, double* errorMs) {
    if (songSeconds < first_ - period_ / 2) return false;
    // With the first click at 1.0 s and a period of 0.5 s, a tap at 2.04 s is 2.08 beats in,
    // rounds to beat 2 and is 40 ms late; early taps come out negative.
    const double beats = std::round((songSeconds - first_) / period_);
    const double error = (songSeconds - (first_ + beats * period_)) * 1000.0;
    errorsMs_.push_back(error);
    if (errorMs != nullptr) *errorMs = error;
    return true;
}

CalibrationResult OffsetCalibration::Result(int inForceOffsetMs) const {
    CalibrationResult result;
    result.taps = static_cast<int>(errorsMs_.size());
    if (errorsMs_.empty()) return result;
    constexpr int kMiddle = CalibrationResult::kHistogramBins / 2;
    for (double e : errorsMs_) {
        // An error of 14 ms rounds to bin 1 and lands at index 5; -70 ms would be index -3 and is
        // clamped to 0.
        const auto bin = static_cast<int>(std::lround(e / CalibrationResult::kHistogramBinMs)) + kMiddle;
        ++result.histogram[static_cast<std::size_t>(std::clamp(bin, 0, CalibrationResult::kHistogramBins - 1))];
    }
    const double median = Median(errorsMs_);
    std::vector<double> deviations;
    deviations.reserve(errorsMs_.size());
    for (double e : errorsMs_) deviations.push_back(std::fabs(e - median));
    // 1.4826 turns the median absolute deviation into a standard deviation for normal scatter.
    const double limit = std::max(kOutlierDeviations * 1.4826 * Median(deviations), kOutlierFloorMs);
    double sum = 0;
    double squares = 0;
    std::vector<double> used;
    used.reserve(errorsMs_.size());
    for (double e : errorsMs_) {
        // At least half the taps lie within the median deviation, and the limit is larger than
        // that, so `used` cannot end up empty and the divisions below hold.
        if (std::fabs(e - median) > limit) continue;
        used.push_back(e);
        sum += e;
        squares += e * e;
    }
    result.used = static_cast<int>(used.size());
    result.meanMs = sum / result.used;
    // Rounding can push the variance of nearly equal errors just below zero, which sqrt would turn
    // into NaN.
    result.spreadMs = std::sqrt(std::max(0.0, squares / result.used - result.meanMs * result.meanMs));
    result.medianMs = Median(std::move(used));
    // The taps were measured with the old offset applied, so the median is a correction to it: 20
    // in force and a median of 12.4 give 32. It is filled in even while `ready` is still false.
    result.suggestedOffsetMs = std::clamp(inForceOffsetMs + static_cast<int>(std::lround(result.medianMs)),
                                          -TimingSettings::kMaxAudioOffsetMs, TimingSettings::kMaxAudioOffsetMs);
    result.ready = result.used >= kMinTaps;
    return result;
}

}  // namespace starhop
