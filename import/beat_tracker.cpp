#include "import/beat_tracker.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace starhop {

namespace {

constexpr float kFastestBeat = kFastestBeatSeconds;
constexpr float kSlowestBeat = kSlowestBeatSeconds;
constexpr float kMeanReachSeconds = 0.25F;
// A level's pulses at least this strong against the next slower level's: the beat is there or
// faster (a subdivision's off pulses are much the weaker).
constexpr double kLevelStrength = 0.75;
constexpr float kStretchSeconds = 8;
constexpr double kTightness = 100;  // how dearly the beat tracker pays for a step off the period

// Onsets above the envelope's local mean, scaled to unit deviation.
std::vector<double> Novelty(const std::vector<float>& envelope, float hopSeconds) {
    const std::size_t n = envelope.size();
    std::vector<double> sum(n + 1, 0.0);
    for (std::size_t i = 0; i < n; ++i) sum[i + 1] = sum[i] + envelope[i];
    const auto reach = static_cast<std::size_t>(kMeanReachSeconds / hopSeconds);
    std::vector<double> novelty(n, 0.0);
    for (std::size_t i = 0; i < n; ++i) {
        const std::size_t first = i > reach ? i - reach : 0;
        const std::size_t last = std::min(n, i + reach + 1);
        novelty[i] = std::max(0.0, envelope[i] - (sum[last] - sum[first]) / static_cast<double>(last - first));
    }
    // Onsets fall between frames: spread each over a few so lags a fraction off still meet.
    std::vector<double> smooth(n, 0.0);
    constexpr double kKernel[5] = {1.0 / 9, 2.0 / 9, 3.0 / 9, 2.0 / 9, 1.0 / 9};
    for (std::size_t i = 0; i < n; ++i) {
        for (std::size_t k = 0; k < 5; ++k) {
            if (i + k >= 2 && i + k - 2 < n) smooth[i] += kKernel[k] * novelty[i + k - 2];
        }
    }
    novelty = std::move(smooth);
    double square = 0;
    for (const double v : novelty) square += v * v;
    const double deviation = std::sqrt(square / static_cast<double>(std::max<std::size_t>(1, n)));
    if (deviation > 0) {
        for (double& v : novelty) v /= deviation;
    }
    return novelty;
}

// Autocorrelation of the novelty, taken over stretches of a few seconds: a level's strength is
// the sum of each stretch's peak near its lag, so a tempo that drifts over the song does not
// smear the slower levels' peaks more than the faster ones'.
class Autocorrelation {
public:
    Autocorrelation(const std::vector<double>& novelty, std::size_t maxLag, std::size_t stretch) : maxLag_(maxLag) {
        const std::size_t n = novelty.size();
        for (std::size_t begin = 0; begin + maxLag < n; begin += stretch) {
            std::vector<double> values(maxLag + 2, 0.0);
            const std::size_t end = std::min(n, begin + stretch);
            for (std::size_t lag = 1; lag < values.size(); ++lag) {
                double sum = 0;
                for (std::size_t i = begin; i < end && i + lag < n; ++i) sum += novelty[i] * novelty[i + lag];
                values[lag] = sum;
            }
            stretches_.push_back(std::move(values));
        }
    }

    // The lag of the strongest peak within 6 % of `lag` and, in `value`, its strength.
    [[nodiscard]] double PeakNear(double lag, double& value) const {
        const auto first = static_cast<std::size_t>(std::max(1.0, std::floor(lag * 0.94)));
        const auto last = std::min(maxLag_, static_cast<std::size_t>(std::ceil(lag * 1.06)));
        value = 0;
        if (first + 1 > last || stretches_.empty()) return 0;
        double weighted = 0;
        for (const std::vector<double>& values : stretches_) {
            const auto best =
                static_cast<std::size_t>(std::max_element(values.begin() + static_cast<std::ptrdiff_t>(first),
                                                          values.begin() + static_cast<std::ptrdiff_t>(last + 1)) -
                                         values.begin());
            value += values[best];
            const double left = values[best - 1], right = values[best + 1];
            const double curve = left - 2 * values[best] + right;
            const double shift = curve < 0 ? std::clamp(0.5 * (left - right) / curve, -0.5, 0.5) : 0.0;
            weighted += values[best] * (static_cast<double>(best) + shift);
        }
        return value > 0 ? weighted / value : 0.0;
    }
    [[nodiscard]] double Strongest(std::size_t first, std::size_t last) const {
        double best = 0;
        double bestValue = -1;
        for (std::size_t lag = first; lag <= last && lag < maxLag_; ++lag) {
            double value = 0;
            for (const std::vector<double>& values : stretches_) value += values[lag];
            if (value > bestValue) {
                bestValue = value;
                best = static_cast<double>(lag);
            }
        }
        return best;
    }

private:
    std::size_t maxLag_;
    std::vector<std::vector<double>> stretches_;
};

// The beat period in frames: from the strongest periodicity, slower while it is a subdivision
// of a clearly stronger level, then faster while a level below is about as strong.
double BeatLag(const std::vector<double>& novelty, float hopSeconds) {
    const double fastest = kFastestBeat / hopSeconds;
    const double slowest = kSlowestBeat / hopSeconds;
    const Autocorrelation ac(novelty, static_cast<std::size_t>(2.2 * slowest),
                             static_cast<std::size_t>(kStretchSeconds / hopSeconds));
    double strength = 0;
    double lag =
        ac.PeakNear(ac.Strongest(static_cast<std::size_t>(fastest), static_cast<std::size_t>(slowest)), strength);
    if (strength <= 0) return 0;
    for (;;) {
        double slower = 0;
        const double slowerLag = ac.PeakNear(2 * lag, slower);
        if (slowerLag > slowest * 1.06 || strength >= kLevelStrength * slower) break;
        lag = slowerLag;
        strength = slower;
    }
    // Two or three pulses to the level above: duple or triple subdivisions.
    for (bool moved = true; moved;) {
        moved = false;
        for (const double parts : {2.0, 3.0}) {
            double faster = 0;
            const double fasterLag = ac.PeakNear(lag / parts, faster);
            if (fasterLag < fastest * 0.94 || faster < kLevelStrength * strength) continue;
            lag = fasterLag;
            strength = faster;
            moved = true;
            break;
        }
    }
    return lag;
}

}  // namespace

BeatTrack TrackBeats(const std::vector<float>& envelope, float hopSeconds, float firstSeconds) {
    BeatTrack track;
    const std::vector<double> novelty = Novelty(envelope, hopSeconds);
    const double lag = BeatLag(novelty, hopSeconds);
    if (lag <= 0) return track;
    track.period = static_cast<float>(lag) * hopSeconds;

    // score[i]: the best sum of novelty over beat chains ending with a beat at frame i.
    const std::size_t n = novelty.size();
    std::vector<double> score(n, 0.0);
    std::vector<std::size_t> previous(n, n);
    const auto nearest = static_cast<std::size_t>(std::max(1.0, std::round(lag / 2)));
    const auto farthest = static_cast<std::size_t>(std::round(lag * 2));
    for (std::size_t i = 0; i < n; ++i) {
        double best = 0;
        for (std::size_t step = nearest; step <= farthest && step <= i; ++step) {
            const double off = std::log(static_cast<double>(step) / lag);
            const double candidate = score[i - step] - kTightness * off * off;
            if (previous[i] == n || candidate > best) {
                best = candidate;
                previous[i] = i - step;
            }
        }
        score[i] = novelty[i] + std::max(0.0, best);
        if (best <= 0) previous[i] = n;
    }
    // The chain ends on the best-scoring beat of the last period.
    const auto tail = static_cast<std::size_t>(std::round(lag));
    std::size_t end = n - 1;
    for (std::size_t i = n > tail ? n - tail : 0; i < n; ++i) {
        if (score[i] > score[end]) end = i;
    }
    std::vector<std::size_t> frames;
    for (std::size_t i = end; i < n; i = previous[i]) frames.push_back(i);
    std::reverse(frames.begin(), frames.end());
    for (const std::size_t frame : frames) {
        // Between frames, where a parabola through the novelty peaks.
        double shift = 0;
        if (frame > 0 && frame + 1 < n) {
            const double left = novelty[frame - 1], mid = novelty[frame], right = novelty[frame + 1];
            const double curve = left - 2 * mid + right;
            if (curve < 0) shift = std::clamp(0.5 * (left - right) / curve, -0.5, 0.5);
        }
        track.beats.push_back(firstSeconds + static_cast<float>((static_cast<double>(frame) + shift) * hopSeconds));
    }
    return track;
}

}  // namespace starhop
