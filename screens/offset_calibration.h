#pragma once
// The arithmetic of the audio-offset calibration: the player taps along with a metronome; each
// tap's error is its song time less the nearest click's. Taps far off the others (a missed beat,
// a double tap) are dropped; the median of the rest, added to the offset in force while tapping,
// is the suggested offset, and a small histogram shows how the taps spread.
#include <array>
#include <cstddef>
#include <vector>

namespace starhop {

struct CalibrationResult {
    // Bins of kHistogramBinMs around 0; the outer bins take everything beyond them.
    static constexpr int kHistogramBins = 9;
    static constexpr double kHistogramBinMs = 10.0;
    int taps = 0;  // counted taps (after the first click's approach)
    int used = 0;  // taps left once the outliers are dropped
    double medianMs = 0;
    double meanMs = 0;
    double spreadMs = 0;                          // standard deviation of the used taps
    std::array<int, kHistogramBins> histogram{};  // every counted tap's error
    int suggestedOffsetMs = 0;
    bool ready = false;  // enough taps for a suggestion
};

class OffsetCalibration {
public:
    static constexpr int kMinTaps = 16;
    // A tap further from the others' median than this many typical deviations is an outlier;
    // never closer than kOutlierFloorMs, so a steady player's taps all count.
    static constexpr double kOutlierDeviations = 3.0;
    static constexpr double kOutlierFloorMs = 30.0;

    OffsetCalibration(double firstClickSeconds, double periodSeconds);

    // Counts a tap and gives its error in milliseconds; a tap more than half a period before the
    // first click counts nothing and returns false.
    bool Tap(double songSeconds, double* errorMs = nullptr);
    [[nodiscard]] const std::vector<double>& ErrorsMs() const { return errorsMs_; }
    // `inForceOffsetMs`: the offset the song clock applied to the taps.
    [[nodiscard]] CalibrationResult Result(int inForceOffsetMs) const;
    void Clear() { errorsMs_.clear(); }

private:
    double first_;
    double period_;
    std::vector<double> errorsMs_;
};

}  // namespace starhop
