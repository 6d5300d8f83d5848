#include "import/beat_chart.h"

#include <aubio/aubio.h>

#include <algorithm>
#include <cmath>
#include <memory>

#include "content/beat_time_text.h"
#include "import/import_error.h"
#include "level/beat_map.h"

namespace starhop {

namespace {

constexpr uint_t kWindow = 1024;
constexpr uint_t kHop = 256;
constexpr float kSilenceFloorDb = -60;  // below this a stretch is silent whatever the song's level
constexpr float kSilenceBelowLoudDb = 40;
constexpr float kLocalSeconds = 0.75F;  // an onset is strong against the descriptor's mean this far around
// The onset descriptor peaks this long after a note starts (the window has to take the note in).
constexpr float kDescriptorLagSeconds = 0.030F;
// aubio's onset times come out this much early at this window and hop.
constexpr float kOnsetLeadSeconds = 0.012F;
// Kick drum and bass: they mark a bar's strong beats.
constexpr float kLowBandHz[2] = {40, 200};

struct AubioDeleter {
    void operator()(aubio_tempo_t* o) const { del_aubio_tempo(o); }
    void operator()(aubio_onset_t* o) const { del_aubio_onset(o); }
    void operator()(fvec_t* v) const { del_fvec(v); }
};
template <class T>
using AubioPtr = std::unique_ptr<T, AubioDeleter>;

struct Analysis {
    std::vector<float> trackedBeats;
    std::vector<float> onsets;      // aubio's onset times
    std::vector<float> descriptor;  // aubio's onset descriptor (spectral flux), per hop
    std::vector<double> descriptorSum;  // running sum of it, for local means
    std::vector<float> levelDb;     // per hop
    std::vector<float> lowEnergy;   // per hop, of the kick and bass band
    float hopSeconds = 0;
    float silenceDb = kSilenceFloorDb;

    [[nodiscard]] bool Silent(std::size_t hop) const { return hop >= levelDb.size() || levelDb[hop] < silenceDb; }
    [[nodiscard]] std::size_t HopAt(float time) const {
        return static_cast<std::size_t>(std::max(0.0F, time / hopSeconds + 0.5F));
    }
    // The descriptor's mean and median around `hop`: a steady noise raises both, a note only the mean.
    void Around(std::size_t hop, double& mean, double& median, std::vector<float>& scratch) const {
        const auto reach = static_cast<std::size_t>(kLocalSeconds / hopSeconds);
        const std::size_t first = hop > reach ? hop - reach : 0;
        const std::size_t last = std::min(descriptor.size(), hop + reach + 1);
        mean = 0;
        median = 0;
        if (last <= first) return;
        mean = (descriptorSum[last] - descriptorSum[first]) / static_cast<double>(last - first);
        scratch.assign(descriptor.begin() + static_cast<std::ptrdiff_t>(first), descriptor.begin() + static_cast<std::ptrdiff_t>(last));
        const auto middle = scratch.begin() + static_cast<std::ptrdiff_t>(scratch.size() / 2);
        std::nth_element(scratch.begin(), middle, scratch.end());
        median = *middle;
    }
};

float Quantile(std::vector<float> values, float q);

std::vector<float> HopLevels(const std::vector<float>& mono) {
    std::vector<float> level;
    level.reserve(mono.size() / kHop + 1);
    for (std::size_t begin = 0; begin < mono.size(); begin += kHop) {
        const std::size_t end = std::min(mono.size(), begin + kHop);
        double energy = 0;
        for (std::size_t i = begin; i < end; ++i) energy += static_cast<double>(mono[i]) * mono[i];
        level.push_back(static_cast<float>(10.0 * std::log10(energy / kHop + 1e-12)));
    }
    return level;
}

// A band-pass biquad (the audio cookbook's, 0 dB at the centre), run twice for a steeper edge.
class BandPass {
public:
    BandPass(float low, float high, int frequency) {
        const double centre = std::sqrt(static_cast<double>(low) * high);
        const double w0 = 2 * 3.14159265358979323846 * centre / frequency;
        const double alpha = std::sin(w0) / (2 * centre / (high - low));
        const double a0 = 1 + alpha;
        b0_ = alpha / a0;
        b2_ = -alpha / a0;
        a1_ = -2 * std::cos(w0) / a0;
        a2_ = (1 - alpha) / a0;
    }
    float Process(float in) {
        double x = in;
        for (State& s : stages_) {
            const double y = b0_ * x + b2_ * s.x2 - a1_ * s.y1 - a2_ * s.y2;
            s.x2 = s.x1;
            s.x1 = x;
            s.y2 = s.y1;
            s.y1 = y;
            x = y;
        }
        return static_cast<float>(x);
    }

private:
    struct State {
        double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
    };
    double b0_ = 0, b2_ = 0, a1_ = 0, a2_ = 0;
    State stages_[2];
};

// aubio runs over the stretch between the first and the last sound only, so a long silent intro
// cannot lead its tracker astray.
Analysis Analyse(const std::vector<float>& mono, int frequency) {
    Analysis analysis;
    analysis.hopSeconds = static_cast<float>(kHop) / static_cast<float>(frequency);
    analysis.levelDb = HopLevels(mono);
    analysis.silenceDb = std::max(kSilenceFloorDb, Quantile(analysis.levelDb, 0.95F) - kSilenceBelowLoudDb);
    const std::size_t hops = analysis.levelDb.size();
    std::size_t first = 0;
    while (first < hops && analysis.Silent(first)) ++first;
    std::size_t last = hops;
    while (last > first && analysis.Silent(last - 1)) --last;
    analysis.descriptor.assign(hops, 0.0F);
    analysis.lowEnergy.assign(hops, 0.0F);
    analysis.descriptorSum.assign(hops + 1, 0.0);
    if (first >= last) return analysis;
    const std::size_t lead = std::min<std::size_t>(first, kWindow / kHop);
    first -= lead;

    const auto rate = static_cast<uint_t>(frequency);
    AubioPtr<aubio_tempo_t> tempo(new_aubio_tempo("default", kWindow, kHop, rate));
    AubioPtr<aubio_onset_t> onset(new_aubio_onset("specflux", kWindow, kHop, rate));
    AubioPtr<fvec_t> input(new_fvec(kHop));
    BandPass low(kLowBandHz[0], kLowBandHz[1], frequency);
    AubioPtr<fvec_t> tempoOut(new_fvec(1));
    AubioPtr<fvec_t> onsetOut(new_fvec(1));
    if (!tempo || !onset || !input || !tempoOut || !onsetOut) throw ImportError("aubio cannot analyse at this rate");
    aubio_tempo_set_silence(tempo.get(), kSilenceFloorDb);
    aubio_onset_set_silence(onset.get(), kSilenceFloorDb);
    aubio_onset_set_minioi_ms(onset.get(), 40);
    const float offset = static_cast<float>(first) * analysis.hopSeconds;
    for (std::size_t h = first; h < last; ++h) {
        const std::size_t begin = h * kHop;
        double lowEnergy = 0;
        for (std::size_t i = 0; i < kHop; ++i) {
            input->data[i] = begin + i < mono.size() ? mono[begin + i] : 0.0F;
            const double bass = low.Process(input->data[i]);
            lowEnergy += bass * bass;
        }
        analysis.lowEnergy[h] = static_cast<float>(lowEnergy);
        aubio_tempo_do(tempo.get(), input.get(), tempoOut.get());
        if (tempoOut->data[0] != 0) analysis.trackedBeats.push_back(offset + aubio_tempo_get_last_s(tempo.get()));
        aubio_onset_do(onset.get(), input.get(), onsetOut.get());
        analysis.descriptor[h] = aubio_onset_get_descriptor(onset.get());
        if (onsetOut->data[0] != 0) analysis.onsets.push_back(offset + aubio_onset_get_last_s(onset.get()) + kOnsetLeadSeconds);
    }
    for (std::size_t h = 0; h < hops; ++h) analysis.descriptorSum[h + 1] = analysis.descriptorSum[h] + analysis.descriptor[h];
    return analysis;
}

float Median(std::vector<float> values) {
    if (values.empty()) return 0;
    const auto middle = values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2);
    std::nth_element(values.begin(), middle, values.end());
    return *middle;
}

float Quantile(std::vector<float> values, float q) {
    if (values.empty()) return 0;
    const auto at = values.begin() + static_cast<std::ptrdiff_t>(q * static_cast<float>(values.size() - 1));
    std::nth_element(values.begin(), at, values.end());
    return *at;
}

// The slope of least-squares lines through (index, time), one per run of points (a run ends
// where the times leave a gap of `breakSeconds`: after a silence the beat may come back out of
// phase), all sharing the slope. Fitted twice, the second time without the points further than
// `outlier` seconds from the first fit. 0 when it cannot be fitted.
double FitSlope(const std::vector<double>& index, const std::vector<float>& times, double outlier, float breakSeconds = 2) {
    std::vector<bool> use(times.size(), true);
    std::vector<std::size_t> runStarts;
    for (std::size_t i = 0; i < times.size(); ++i) {
        if (i == 0 || times[i] - times[i - 1] > breakSeconds) runStarts.push_back(i);
    }
    runStarts.push_back(times.size());
    struct Sums {
        double n = 0, sx = 0, sy = 0;
    };
    const auto sumsOf = [&](std::size_t run) {
        Sums sums;
        for (std::size_t i = runStarts[run]; i < runStarts[run + 1]; ++i) {
            if (!use[i]) continue;
            sums.n += 1;
            sums.sx += index[i];
            sums.sy += times[i];
        }
        return sums;
    };
    double slope = 0;
    for (int pass = 0; pass < 2; ++pass) {
        double sxx = 0, sxy = 0;
        std::size_t used = 0;
        for (std::size_t run = 0; run + 1 < runStarts.size(); ++run) {
            const Sums sums = sumsOf(run);
            if (sums.n < 2) continue;
            const double mx = sums.sx / sums.n, my = sums.sy / sums.n;
            for (std::size_t i = runStarts[run]; i < runStarts[run + 1]; ++i) {
                if (!use[i]) continue;
                sxx += (index[i] - mx) * (index[i] - mx);
                sxy += (index[i] - mx) * (times[i] - my);
                ++used;
            }
        }
        if (used < 3 || sxx <= 0) return slope;
        slope = sxy / sxx;
        for (std::size_t run = 0; run + 1 < runStarts.size(); ++run) {
            const Sums sums = sumsOf(run);
            const double offset = sums.n > 0 ? (sums.sy - slope * sums.sx) / sums.n : 0.0;
            for (std::size_t i = runStarts[run]; i < runStarts[run + 1]; ++i) {
                use[i] = std::abs(times[i] - (offset + slope * index[i])) < outlier;
            }
        }
    }
    return slope;
}

// The grid step told by the hops themselves: each numbered by whole steps from the first of its
// run, then a line through them; twice, the second time numbered on the first answer.
double RefineStep(const std::vector<float>& hops, float step) {
    double refined = step;
    for (int pass = 0; pass < 2; ++pass) {
        std::vector<double> index(hops.size(), 0.0);
        for (std::size_t i = 1; i < hops.size(); ++i) {
            const double gap = static_cast<double>(hops[i] - hops[i - 1]);
            index[i] = index[i - 1] + std::round(gap / refined);
        }
        const double slope = FitSlope(index, hops, 0.3 * refined);
        if (!(slope > 0.9 * step && slope < 1.1 * step)) return 0;
        refined = slope;
    }
    return refined;
}

// The tracked beat period: the median gap among plausible ones (40-240 BPM), refined by a line
// through the beats numbered on it.
float BeatPeriod(const std::vector<float>& beats) {
    std::vector<float> gaps;
    for (std::size_t i = 1; i < beats.size(); ++i) {
        const float gap = beats[i] - beats[i - 1];
        if (gap >= 0.25F && gap <= 1.5F) gaps.push_back(gap);
    }
    const float guess = Median(std::move(gaps));
    if (guess <= 0 || beats.size() < 3) return guess;
    std::vector<double> index(beats.size(), 0.0);
    for (std::size_t i = 1; i < beats.size(); ++i) {
        index[i] = index[i - 1] + std::max(1.0, std::round(static_cast<double>(beats[i] - beats[i - 1]) / guess));
    }
    const double slope = FitSlope(index, beats, 0.25 * guess);
    return slope > guess * 0.8 && slope < guess * 1.25 ? static_cast<float>(slope) : guess;
}

// Tracked beats with the ones the tracker skipped filled in, extended over the whole song.
std::vector<float> BeatGrid(const std::vector<float>& tracked, float period, float seconds) {
    std::vector<float> grid;
    for (float t = tracked.front() - period; t > 0; t -= period) grid.push_back(t);
    std::reverse(grid.begin(), grid.end());
    grid.push_back(tracked.front());
    for (std::size_t i = 1; i < tracked.size(); ++i) {
        const float last = grid.back();
        const float gap = tracked[i] - last;
        if (gap < period * 0.5F) continue;  // a doubled beat
        const int steps = std::max(1, static_cast<int>(std::lround(gap / period)));
        for (int s = 1; s < steps; ++s) grid.push_back(last + gap * static_cast<float>(s) / static_cast<float>(steps));
        grid.push_back(tracked[i]);
    }
    for (float t = grid.back() + period; t < seconds; t += period) grid.push_back(t);
    return grid;
}

std::vector<float> Slots(const std::vector<float>& grid, int slotsPerBeat) {
    std::vector<float> slots;
    slots.reserve(grid.size() * static_cast<std::size_t>(slotsPerBeat));
    for (std::size_t i = 0; i + 1 < grid.size(); ++i) {
        const float step = (grid[i + 1] - grid[i]) / static_cast<float>(slotsPerBeat);
        for (int k = 0; k < slotsPerBeat; ++k) slots.push_back(grid[i] + step * static_cast<float>(k));
    }
    if (!grid.empty()) slots.push_back(grid.back());
    return slots;
}

// A slot holds a hop when the onset descriptor peaks near it well above its level around (the
// mean, both less the median, which is what steady noise adds), where the song is not silent. The hop sits on aubio's onset when one is that close, else on the peak.
struct Hops {
    std::vector<float> times;
    std::vector<std::size_t> slots;  // the slot each hop is on
    std::vector<double> lowRise;     // how much the kick and bass band grows there
};

Hops PickHops(const Analysis& analysis, const std::vector<float>& slots, float step, float strength) {
    const float tolerance = std::min(0.06F, step * 0.45F);
    const auto reach = static_cast<std::size_t>(tolerance / analysis.hopSeconds);
    const std::size_t hops = analysis.descriptor.size();
    Hops result;
    std::vector<float> scratch;
    std::size_t nextOnset = 0;
    for (std::size_t s = 0; s < slots.size(); ++s) {
        const std::size_t centre = analysis.HopAt(slots[s] + kDescriptorLagSeconds);
        if (centre >= hops) break;
        std::size_t peak = centre;
        for (std::size_t h = centre > reach ? centre - reach : 0; h <= std::min(hops - 1, centre + reach); ++h) {
            if (analysis.descriptor[h] > analysis.descriptor[peak]) peak = h;
        }
        if (analysis.Silent(peak)) continue;
        double mean = 0;
        double median = 0;
        analysis.Around(peak, mean, median, scratch);
        if (mean <= median || analysis.descriptor[peak] - median < strength * (mean - median)) continue;
        float time = static_cast<float>(peak) * analysis.hopSeconds - kDescriptorLagSeconds;
        while (nextOnset < analysis.onsets.size() && analysis.onsets[nextOnset] < time - tolerance) ++nextOnset;
        if (nextOnset < analysis.onsets.size() && std::abs(analysis.onsets[nextOnset] - time) <= tolerance) {
            time = analysis.onsets[nextOnset];
        }
        time = std::round(time * 1000.0F) / 1000.0F;
        if (time <= 0 || (!result.times.empty() && time <= result.times.back() + tolerance)) continue;
        result.times.push_back(time);
        result.slots.push_back(s);
        const std::size_t before = peak >= 4 ? peak - 4 : 0;
        const std::size_t after = std::min(hops - 1, peak + 4);
        float loudest = 0;
        for (std::size_t h = peak; h <= after; ++h) loudest = std::max(loudest, analysis.lowEnergy[h]);
        result.lowRise.push_back(std::max(0.0, static_cast<double>(loudest) - analysis.lowEnergy[before]));
    }
    return result;
}

// Every `beatsPerSlot`-th beat only, counted from the phase where kick and bass come in hardest
// (a bar's downbeats, in most music).
std::vector<float> EveryNthBeat(const Hops& hops, int beatsPerSlot) {
    if (beatsPerSlot <= 1) return hops.times;
    const auto n = static_cast<std::size_t>(beatsPerSlot);
    std::vector<double> score(n, 0.0);
    for (std::size_t i = 0; i < hops.times.size(); ++i) score[hops.slots[i] % n] += hops.lowRise[i];
    const auto phase = static_cast<std::size_t>(std::max_element(score.begin(), score.end()) - score.begin());
    std::vector<float> kept;
    for (std::size_t i = 0; i < hops.times.size(); ++i) {
        if (hops.slots[i] % n == phase) kept.push_back(hops.times[i]);
    }
    return kept;
}

int LevelJumps(const std::vector<float>& hops, float distanceBeat) {
    BeatMap map;
    AcceptBeats(hops, distanceBeat, map);
    return static_cast<int>(map.listTime.size());
}

// The spacing, a whole number of grid slots less a little for timing jitter and at least the
// difficulty's, under which the level's filter keeps the most jumps.
void ChooseDistance(BeatChart& chart, float step, float minJumpSeconds) {
    const float margin = std::min(0.04F, step * 0.2F);
    const int fewest = std::max(1, static_cast<int>(std::ceil((minJumpSeconds + margin) / step - 0.001F)));
    chart.distanceBeat = 0;
    chart.levelJumps = -1;
    for (int k = fewest; k < fewest + 4; ++k) {
        const float distance = std::round((static_cast<float>(k) * step - margin) * 1000.0F) / 1000.0F;
        const int jumps = LevelJumps(chart.beats, distance);
        if (jumps > chart.levelJumps) {
            chart.levelJumps = jumps;
            chart.distanceBeat = distance;
        }
    }
}

}  // namespace

std::string BeatChart::BeatText() const {
    std::string text;
    for (const float time : beats) {
        if (!text.empty()) text += '#';
        text += FormatSeconds(time);
    }
    return text;
}

ChartProfile ProfileFor(Difficulty difficulty) {
    switch (difficulty) {
        case Difficulty::SuperEasy: return {1, 4, 2.0F, 1.0F};
        case Difficulty::Easy: return {1, 2, 2.0F, 0.8F};
        case Difficulty::Normal: return {1, 1, 2.0F, 0.6F};
        case Difficulty::Advanced: return {1, 1, 1.6F, 0.5F};
        case Difficulty::SuperHard:
        case Difficulty::NUM_TYPE: break;
    }
    return {2, 1, 1.4F, 0.4F};
}

BeatChart ChartBeats(const std::vector<float>& mono, int frequency, Difficulty difficulty, const std::string& name) {
    BeatChart chart;
    chart.seconds = frequency > 0 ? static_cast<float>(mono.size()) / static_cast<float>(frequency) : 0.0F;
    const Analysis analysis = Analyse(mono, frequency);
    const float period = BeatPeriod(analysis.trackedBeats);
    if (analysis.trackedBeats.size() < 4 || period <= 0) {
        throw ImportError(name + ": no steady beat found (" + std::to_string(analysis.trackedBeats.size()) +
                          " beats tracked); is it music, and longer than a few seconds?");
    }
    chart.bpm = std::round(600.0F / period) / 10.0F;
    const ChartProfile profile = ProfileFor(difficulty);
    const std::vector<float> grid = BeatGrid(analysis.trackedBeats, period, chart.seconds);
    const int slotsPerBeat = std::max(1, profile.slotsPerBeat);
    const float step = period / static_cast<float>(slotsPerBeat);
    chart.beats = EveryNthBeat(PickHops(analysis, Slots(grid, slotsPerBeat), step, profile.strength), profile.beatsPerSlot);
    // The tracker's beats fall on whole analysis hops; note starts on a half-beat grid, many
    // whatever the difficulty, tell the tempo finer.
    const float halfBeat = period / 2;
    const double halfBeatSeconds =
        RefineStep(PickHops(analysis, Slots(grid, 2), halfBeat, ProfileFor(Difficulty::SuperHard).strength).times, halfBeat);
    if (halfBeatSeconds > 0) chart.bpm = std::round(300.0F / static_cast<float>(halfBeatSeconds)) / 10.0F;
    if (chart.beats.empty()) throw ImportError(name + ": no strong note starts on the beat to hop on");
    ChooseDistance(chart, step * static_cast<float>(std::max(1, profile.beatsPerSlot)), profile.minJumpSeconds);
    if (chart.levelJumps == 0) throw ImportError(name + ": the beats found leave the level nothing to jump to");
    return chart;
}

}  // namespace starhop
