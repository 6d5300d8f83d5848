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
constexpr double kPriorCentreBpm = 120;
constexpr double kPriorOctaves = 0.6;     // its spread (one standard deviation) in octaves
constexpr double kThreeTwoPenalty = 0.8;  // a 3:2 change of level wants the metre's support
constexpr double kClearWin = 1.35;        // the winner's score over the runner-up's for full confidence
constexpr double kBarShare = 0.5;         // a bar's pulses at least this strong against the beat's
constexpr double kMoveLevel = 1.25;       // how much a relative must outscore the played level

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
    template <typename Weight>
    [[nodiscard]] double Strongest(std::size_t first, std::size_t last, Weight weight) const {
        double best = 0;
        double bestValue = -1;
        for (std::size_t lag = first; lag <= last && lag < maxLag_; ++lag) {
            double value = 0;
            for (const std::vector<double>& values : stretches_) value += values[lag];
            value *= weight(static_cast<double>(lag));
            if (value > bestValue) {
                bestValue = value;
                best = static_cast<double>(lag);
            }
        }
        return best;
    }
    // The mean over lags of the summed stretches: what a lag scores with no periodicity there.
    [[nodiscard]] double Mean(std::size_t first, std::size_t last) const {
        double sum = 0;
        std::size_t count = 0;
        for (std::size_t lag = first; lag <= last && lag < maxLag_; ++lag, ++count) {
            for (const std::vector<double>& values : stretches_) sum += std::max(0.0, values[lag]);
        }
        return count > 0 ? sum / static_cast<double>(count) : 0.0;
    }

private:
    std::size_t maxLag_;
    std::vector<std::vector<double>> stretches_;
};

struct TempoChoice {
    double lag = 0;  // frames
    double confidence = 0;
    double clarity = 0;
};

// The beat period in frames: from the strongest periodicity (weighted by the prior, so an odd
// multiple of the beat does not win by a hair), slower while it is a subdivision of a clearly
// stronger level, then faster while a level below is about as strong; then the level a listener
// would tap among its relatives.
TempoChoice BeatLag(const std::vector<double>& novelty, float hopSeconds) {
    TempoChoice choice;
    const double fastest = kFastestBeat / hopSeconds;
    const double slowest = kSlowestBeat / hopSeconds;
    // Lags reach to four slow beats (a bar) where the song is long enough to show them.
    const double maxLag = std::min(4.4 * slowest, std::max(2.2 * slowest, 0.5 * static_cast<double>(novelty.size())));
    const Autocorrelation ac(novelty, static_cast<std::size_t>(maxLag),
                             static_cast<std::size_t>(kStretchSeconds / hopSeconds));
    const auto bpmOf = [&](double lag) { return 60.0 / (lag * hopSeconds); };
    double strength = 0;
    double lag = ac.PeakNear(ac.Strongest(static_cast<std::size_t>(fastest), static_cast<std::size_t>(slowest),
                                          [&](double at) { return std::sqrt(PerceivedTempoPrior(bpmOf(at))); }),
                             strength);
    if (strength <= 0) return choice;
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
    // The relatives a listener might tap instead; 3:2 and 2:3 only where the pulses group in
    // threes (a bar of three beats, or beats of three pulses, stands out).
    double three = 0, four = 0;
    (void)ac.PeakNear(3 * lag, three);
    (void)ac.PeakNear(4 * lag, four);
    const bool triple = three > four;
    struct Candidate {
        double lag = 0;
        double score = 0;
        bool played = false;  // the level the pulses name
    };
    std::vector<Candidate> candidates;
    for (const double factor : {1.0, 2.0, 4.0, 0.5, 3.0, 1.5, 2.0 / 3.0}) {
        const bool threeTwo = factor == 1.5 || factor == 2.0 / 3.0 || factor == 3.0;
        if (threeTwo && !triple) continue;
        double value = 0;
        const double at = ac.PeakNear(lag * factor, value);
        if (at < fastest * 0.94 || at > slowest * 1.06 || value <= 0) continue;
        candidates.push_back(
            {at, value * PerceivedTempoPrior(bpmOf(at)) * (threeTwo ? kThreeTwoPenalty : 1.0), factor == 1.0});
    }
    if (candidates.empty()) return choice;
    // The level the pulses name keeps its place unless a relative clearly outscores it: where
    // the prior is torn (172 or 86 BPM), the beat that is actually played wins.
    const double own = candidates.front().played ? candidates.front().score : 0.0;
    std::stable_sort(candidates.begin(), candidates.end(),
                     [](const Candidate& a, const Candidate& b) { return a.score > b.score; });
    if (own > 0 && candidates.front().score < kMoveLevel * own) {
        const auto kept =
            std::find_if(candidates.begin(), candidates.end(), [](const Candidate& c) { return c.played; });
        std::rotate(candidates.begin(), kept, kept + 1);
    }
    choice.lag = candidates.front().lag;
    // The runner-up is the best candidate at another tempo.
    double second = 0;
    for (const Candidate& other : candidates) {
        if (std::abs(other.lag / choice.lag - 1) > 0.04) {
            second = other.score;
            break;
        }
    }
    double beat = 0, bar3 = 0, bar4 = 0;
    (void)ac.PeakNear(choice.lag, beat);
    (void)ac.PeakNear(3 * choice.lag, bar3);
    (void)ac.PeakNear(4 * choice.lag, bar4);
    const double win = second > 0 ? candidates.front().score / second : kClearWin * 2;
    const double bars = beat > 0 ? std::max(bar3, bar4) / beat : 0.0;
    choice.confidence =
        std::clamp(0.5 * std::min(1.0, (win - 1) / (kClearWin - 1)) + 0.5 * std::min(1.0, bars / kBarShare), 0.0, 1.0);
    if (bars < kBarShare) choice.confidence = std::min(choice.confidence, 0.45);
    const double mean = ac.Mean(static_cast<std::size_t>(fastest), static_cast<std::size_t>(slowest));
    choice.clarity = mean > 0 ? beat / mean : 0.0;
    return choice;
}

}  // namespace

double PerceivedTempoPrior(double bpm) {
    if (bpm <= 0) return 0;
    const double octaves = std::log2(bpm / kPriorCentreBpm) / kPriorOctaves;
    return std::exp(-0.5 * octaves * octaves);
}

BeatTrack TrackBeats(const std::vector<float>& envelope, float hopSeconds, float firstSeconds) {
    BeatTrack track;
    const std::vector<double> novelty = Novelty(envelope, hopSeconds);
    const TempoChoice tempo = BeatLag(novelty, hopSeconds);
    const double lag = tempo.lag;
    if (lag <= 0) return track;
    track.period = static_cast<float>(lag) * hopSeconds;
    track.confidence = static_cast<float>(tempo.confidence);
    track.clarity = static_cast<float>(tempo.clarity);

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
