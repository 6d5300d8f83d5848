#include "import/beat_chart.h"

#include <algorithm>
#include <cmath>

#include "content/beat_time_text.h"
#include "import/beat_tracker.h"
#include "import/import_error.h"
#include "import/pitch_salience.h"
#include "import/sound_kind.h"
#include "import/spectrogram.h"
#include "level/beat_map.h"

// Sections: tuning constants · statistics (HopLevels, Median, Quantile, line fits) · the beat
// grid (BeatPeriod, BeatGrid, Slots) · onset envelopes · the melody (MelodyAnalysis,
// FindRegister) · hops (tune, rests, onsets, the chart's ends, every n-th beat) · density and
// spacing (LevelJumps, ChooseDistance, FitDensity) · BeatChart, ProfileFor, ChartBeats.

namespace starhop {

namespace {

constexpr std::size_t kWindow = 1024;
constexpr std::size_t kHop = 256;
constexpr float kKeepHz = 5000;         // the melody's partials that tell its pitch sit below this
constexpr float kSilenceFloorDb = -60;  // below this a stretch is silent whatever the song's level
constexpr float kSilenceBelowLoudDb = 40;
// The onset envelope peaks this long after a note starts, against its frame's middle.
constexpr float kEnvelopeLagSeconds = 0.0F;
// Harmonic/percussive split: medians over about 100 ms of time and 370 Hz of frequency.
constexpr std::size_t kTimeKernel = 9;
constexpr std::size_t kFrequencyKernel = 17;
constexpr std::size_t kHarmonicStretch = 1024;  // frames, about 12 s
// The melody's register reaches about an octave below its high notes; accompaniment lies lower.
constexpr float kMelodyTopQuantile = 0.9F;
constexpr int kMelodyReachSemitones = 14;
constexpr float kRestingShare = 0.1F;  // 20 dB below its usual level
constexpr float kLoudLowQuantile = 0.9F;
constexpr double kAccompanimentShare = 0.1;  // 10 dB below the low band's loud moments
constexpr float kRestBeats = 6;              // how long drums alone keep the hops coming
constexpr float kGhost = 1.5F;               // a note under the register this much louder than its octave above
constexpr float kStandOut = 1.6F;            // a voice's pitch against the mean over its register
// Frame middles around a slot: where a repeated note's gap shows, where the new note sounds, and
// where it should still hold.
constexpr float kDipSeconds[2] = {-0.019F, 0.004F};
constexpr float kHeldSeconds[2] = {-0.060F, -0.035F};  // the note sounding before the slot
constexpr float kAfterSeconds[2] = {0.016F, 0.051F};
constexpr float kLateSeconds[2] = {0.074F, 0.097F};
constexpr float kDyingFactor = 2.5F;  // 4 dB: a drum's ring, not a note
constexpr float kRiseDb = 1;          // rises above this tell the song's typical attack
constexpr float kAttackShare = 0.33F;
constexpr float kLoudestTypicalAttackDb = 24;
constexpr float kLeastAttackDb = 1.5F;
constexpr float kEnvelopeCompression = 100;
constexpr float kLowEnvelopeWeight = 1;
constexpr std::size_t kLowBins[2] = {2, 9};  // kick and bass, about 40 to 200 Hz
// A note re-struck at its own pitch after a gap of a few tens of milliseconds: the long window
// blurs the gap, a window of about 12 ms (23 ms long) sees it. Its first partials, each looked
// for within a semitone, measured between the gap and the new note's body.
constexpr std::size_t kFineWindow = 512;
constexpr std::size_t kFineHop = 128;
constexpr int kFinePartials = 4;
constexpr float kFineGapSeconds[2] = {-0.025F, 0.0F};
constexpr float kFineBodySeconds[2] = {0.010F, 0.040F};
// Onset hops: how far from a slot its onset may peak, and how strong against the song's strong ones.
constexpr long kOnsetReachFrames = 2;
constexpr float kOnsetShare = 0.3F;
constexpr float kLeastOnset = 0.5F;
// The tune's hops fewer than this share of the onsets' hops: no tune carries the song.
constexpr float kTuneShare = 0.25F;
constexpr float kAdvancedOffBeat = 8.0F;
// The level's first jump lands at twice its time: the first hop comes this soon after the sound.
constexpr float kFirstHopWithin = 2.5F;
constexpr float kLastHopWithin = 4;        // and the last this close before the fade
constexpr float kFadeBelowDb = 20;         // the fade: the level stays this far below the loud moments
constexpr std::size_t kDensitySteps = 20;  // a chart is brought into its band in about this many steps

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
double FitSlope(const std::vector<double>& index, const std::vector<float>& times, double outlier,
                float breakSeconds = 2) {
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

// The tracked beat period: the median gap among those the tracker could have stepped (30-240
// BPM), refined by a line through the beats numbered on it.
float BeatPeriod(const std::vector<float>& beats) {
    std::vector<float> gaps;
    for (std::size_t i = 1; i < beats.size(); ++i) {
        const float gap = beats[i] - beats[i - 1];
        if (gap >= kFastestBeatSeconds && gap <= kSlowestBeatSeconds) gaps.push_back(gap);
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

// Where sound starts, every frame: the rise over all bins plus, weighted alike, the rise of the
// kick and bass band, which most music hangs its beat on. Nothing in silence.
std::vector<float> BeatEnvelope(const Spectrogram& spectrogram, const std::vector<bool>& sounding) {
    const std::size_t frames = spectrogram.frames;
    std::vector<float> low(frames, 0.0F);
    for (std::size_t f = 1; f < frames; ++f) {
        for (std::size_t b = kLowBins[0]; b <= kLowBins[1] && b < spectrogram.bins; ++b) {
            const float now = std::log1p(kEnvelopeCompression * spectrogram.Frame(f)[b]);
            const float was = std::log1p(kEnvelopeCompression * spectrogram.Frame(f - 1)[b]);
            low[f] += std::max(0.0F, now - was);
        }
    }
    const auto deviation = [&](const std::vector<float>& values) {
        double square = 0;
        for (std::size_t f = 0; f < frames; ++f)
            square += sounding[f] ? static_cast<double>(values[f]) * values[f] : 0.0;
        return static_cast<float>(std::sqrt(square / static_cast<double>(std::max<std::size_t>(1, frames))) + 1e-9);
    };
    const float all = deviation(spectrogram.flux);
    const float bass = deviation(low);
    std::vector<float> envelope(frames, 0.0F);
    for (std::size_t f = 0; f < frames; ++f) {
        if (sounding[f]) envelope[f] = spectrogram.flux[f] / all + kLowEnvelopeWeight * low[f] / bass;
    }
    return envelope;
}

double LowEnergy(const Spectrogram& spectrogram, std::size_t frame) {
    double energy = 0;
    const float* row = spectrogram.Frame(std::min(frame, spectrogram.frames - 1));
    for (std::size_t b = kLowBins[0]; b <= kLowBins[1] && b < spectrogram.bins; ++b)
        energy += static_cast<double>(row[b]) * row[b];
    return energy;
}

// What the melody does at each slot: at the pitch that sounds loudest just after it within the
// melody's register, how far that voice rises from its dip at the slot (a new pitch rises from
// nothing; a repeated one from the gap between the notes) while it still holds a little later
// (a drum's pitched ring dies at once).
struct MelodyAnalysis {
    const Spectrogram& spectrogram;
    const PitchSalience& salience;
    const std::vector<float>& mono;
    int frequency = 0;
    WindowSpectrum* fine = nullptr;  // short windows, for the gaps between repeated notes
    std::size_t lowestPitch = 0;     // the register's floor, as an index into the salience
    float resting = 0;               // salience below which the register is silent: the melody rests
    double accompaniment = 0;        // energy of the low band above which a bass sounds

    [[nodiscard]] std::size_t FrameAt(float time) const {
        const float frame = (time - spectrogram.windowSeconds / 2) / spectrogram.hopSeconds;
        return static_cast<std::size_t>(std::max(0.0F, std::round(frame)));
    }
    // How far the pitch's own partials rise from the gap before the slot, in short windows.
    [[nodiscard]] float FineRiseDb(float time, std::size_t pitch) const {
        const auto rate = static_cast<float>(frequency);
        const double hz = 440.0 * std::pow(2.0, (static_cast<double>(pitch) + PitchSalience::kLowestMidi - 69) / 12.0);
        const double binHz = static_cast<double>(rate) / static_cast<double>(kFineWindow);
        const long half = static_cast<long>(kFineWindow / 2);
        const long first = std::lround((time + kHeldSeconds[0]) * rate) - half;
        const long last = std::lround((time + kFineBodySeconds[1]) * rate) - half;
        if (first < 0 || last + static_cast<long>(kFineWindow) > static_cast<long>(mono.size())) return 0;
        float held = 0, body = 0, gap = 1e30F;
        int heldCount = 0, bodyCount = 0;
        for (long start = first; start <= last; start += static_cast<long>(kFineHop)) {
            const std::vector<float>& row = fine->Compute(mono.data() + start);
            float sum = 0;
            for (int k = 1; k <= kFinePartials; ++k) {
                const double centre = hz * k / binHz;
                const auto low = static_cast<std::size_t>(std::max(0.0, std::floor(centre * 0.944 - 0.5)));
                const auto high = static_cast<std::size_t>(std::ceil(centre * 1.059 + 0.5));
                if (high >= row.size()) break;
                sum += *std::max_element(row.begin() + static_cast<std::ptrdiff_t>(low),
                                         row.begin() + static_cast<std::ptrdiff_t>(high + 1));
            }
            const float offset = static_cast<float>(start + half) / rate - time;
            if (offset <= kHeldSeconds[1]) {
                held += sum;
                ++heldCount;
            } else if (offset >= kFineGapSeconds[0] && offset <= kFineGapSeconds[1]) {
                gap = std::min(gap, sum);
            } else if (offset >= kFineBodySeconds[0]) {
                body += sum;
                ++bodyCount;
            }
        }
        if (heldCount == 0 || bodyCount == 0 || gap > 1e29F) return 0;
        // A gap is a dip between two notes; a note that only swells (or a drum over it) has none.
        const float around = std::min(held / static_cast<float>(heldCount), body / static_cast<float>(bodyCount));
        return 10 * std::log10((around + 1e-9F) / (gap + 1e-9F));
    }
    [[nodiscard]] bool Covers(float time) const {
        return salience.frames > 0 && FrameAt(time + kLateSeconds[1]) < salience.frames;
    }
    // Salience summed over the frames whose middles lie in [from, to], and how many.
    void Sum(float from, float to, std::vector<float>& out, float& count) const {
        out.assign(PitchSalience::kPitches, 0.0F);
        const std::size_t first = FrameAt(from);
        const std::size_t last = FrameAt(to);
        for (std::size_t f = first; f <= last; ++f) {
            const float* row = salience.Frame(f);
            for (std::size_t p = 0; p < PitchSalience::kPitches; ++p) out[p] += row[p];
        }
        count = static_cast<float>(last - first + 1);
    }
    [[nodiscard]] float MeanAt(float from, float to, std::size_t pitch) const {
        float sum = 0;
        for (std::size_t f = FrameAt(from); f <= FrameAt(to); ++f) sum += salience.Frame(f)[pitch];
        return sum / static_cast<float>(FrameAt(to) - FrameAt(from) + 1);
    }
    // The pitch that grows most over the slot, in any register.
    [[nodiscard]] static std::size_t Growing(const std::vector<float>& after, float count,
                                             const std::vector<float>& before, float beforeCount) {
        std::size_t pitch = 0;
        float most = -1;
        for (std::size_t p = 0; p < PitchSalience::kPitches; ++p) {
            const float growth = after[p] / count - before[p] / beforeCount;
            if (growth > most) {
                most = growth;
                pitch = p;
            }
        }
        return pitch;
    }
    [[nodiscard]] std::size_t LoudestInRegister(const std::vector<float>& sums) const {
        return static_cast<std::size_t>(
            std::max_element(sums.begin() + static_cast<std::ptrdiff_t>(lowestPitch), sums.end()) - sums.begin());
    }
    struct Attack {
        float db = 0;
        bool rest = false;
        bool accompanied = false;  // a bass sounding before the slot
    };
    [[nodiscard]] Attack AttackAt(float time, std::vector<float>& after, std::vector<float>& before) const {
        Attack attack;
        if (!Covers(time)) return attack;
        float count = 0;
        float beforeCount = 0;
        Sum(time + kAfterSeconds[0], time + kAfterSeconds[1], after, count);
        Sum(time + kDipSeconds[0], time + kDipSeconds[1], before, beforeCount);
        std::size_t pitch = LoudestInRegister(after);
        // While the melody rests (its register quiet now or in a moment, or no pitch in it standing
        // out of a hiss), whatever starts carries the song, drums too.
        float registerSum = 0;
        for (std::size_t p = lowestPitch; p < PitchSalience::kPitches; ++p) registerSum += after[p];
        const float registerMean = registerSum / static_cast<float>(PitchSalience::kPitches - lowestPitch);
        attack.rest = after[pitch] < resting * count || after[pitch] < kStandOut * registerMean ||
                      MeanAt(time + kLateSeconds[0], time + kLateSeconds[1], pitch) < resting;
        if (attack.rest) pitch = Growing(after, count, before, beforeCount);
        const float grown = after[pitch] / count;
        // An octave above a louder note under the register: the accompaniment's partial, no tune.
        if (!attack.rest && pitch >= 12 && pitch - 12 < lowestPitch && after[pitch - 12] > kGhost * after[pitch]) {
            return attack;
        }
        // Before the first frame's middle the song had not begun: silence.
        float dip = time + kDipSeconds[0] < spectrogram.windowSeconds / 2 ? 0.0F : grown;
        for (std::size_t f = FrameAt(time + kDipSeconds[0]); f <= FrameAt(time + kDipSeconds[1]); ++f) {
            dip = std::min(dip, salience.Frame(f)[pitch]);
        }
        // A new pitch that dies at once is a drum's ring; a note re-struck may settle lower.
        std::vector<float>& held = after;  // done with the sums after the slot
        float heldCount = 0;
        Sum(time + kHeldSeconds[0], time + kHeldSeconds[1], held, heldCount);
        const bool restruck = LoudestInRegister(held) == pitch;
        for (std::size_t f = FrameAt(time + kHeldSeconds[0]); f <= FrameAt(time + kHeldSeconds[1]); ++f) {
            attack.accompanied = attack.accompanied || LowEnergy(spectrogram, f) >= accompaniment;
        }
        if (!attack.rest && !restruck &&
            grown > MeanAt(time + kLateSeconds[0], time + kLateSeconds[1], pitch) * kDyingFactor) {
            return attack;
        }
        attack.db = 10 * std::log10((grown + 1e-9F) / (dip + 1e-9F));
        if (!attack.rest && restruck) attack.db = std::max(attack.db, FineRiseDb(time, pitch));
        return attack;
    }
};

// The melody's register: from some way below the pitch the loudest voice reaches; and how
// quiet that register is when the melody rests.
void FindRegister(MelodyAnalysis& melody, const std::vector<bool>& sounding) {
    const PitchSalience& salience = melody.salience;
    std::vector<float> loudest;
    for (std::size_t f = 0; f < salience.frames; ++f) {
        if (!sounding[f]) continue;
        const float* row = salience.Frame(f);
        loudest.push_back(static_cast<float>(std::max_element(row, row + PitchSalience::kPitches) - row));
    }
    const float top = Quantile(std::move(loudest), kMelodyTopQuantile);
    melody.lowestPitch = static_cast<std::size_t>(std::max(0.0F, top - kMelodyReachSemitones));
    std::vector<float> level;
    for (std::size_t f = 0; f < salience.frames; ++f) {
        if (!sounding[f]) continue;
        const float* row = salience.Frame(f);
        level.push_back(*std::max_element(row + melody.lowestPitch, row + PitchSalience::kPitches));
    }
    melody.resting = Median(std::move(level)) * kRestingShare;
    std::vector<float> low;
    for (std::size_t f = 0; f < salience.frames; ++f) {
        if (sounding[f]) low.push_back(static_cast<float>(LowEnergy(melody.spectrogram, f)));
    }
    melody.accompaniment = static_cast<double>(Quantile(std::move(low), kLoudLowQuantile)) * kAccompanimentShare;
}

// Per slot: a hop when the melody starts a note there and the song sounds; `lowRise` tells how
// hard kick and bass come in, for the bar's phase.
struct Hops {
    std::vector<float> times;
    std::vector<std::size_t> slots;
    std::vector<double> lowRise;
};

// A rise counts as a note's start when it is a good part of the song's typical rise: struck
// and plucked sounds rise far more at their notes than bowed and blown ones.
float AttackThreshold(std::vector<float> attacks) {
    std::erase_if(attacks, [](float a) { return a <= kRiseDb; });
    for (float& attack : attacks)
        attack = std::min(attack, kLoudestTypicalAttackDb);  // from silence, any note rises without end
    return std::max(kLeastAttackDb, kAttackShare * Median(std::move(attacks)));
}

// While the melody rests and no bass goes on under it (the drums are all there is), the hops
// keep coming on what starts, up to `restSeconds` after the melody last sounded; where the
// accompaniment goes on without the tune (an ending), they stop.
Hops PickHops(const MelodyAnalysis& melody, const std::vector<bool>& sounding, const std::vector<float>& slots,
              float restSeconds, const ChartProfile& profile) {
    std::vector<float> attacks(slots.size(), 0.0F);
    std::vector<float> after, before;
    float voiced = -1e9F;
    for (std::size_t s = 0; s < slots.size(); ++s) {
        const float time = slots[s];
        const std::size_t frame = melody.FrameAt(time + kAfterSeconds[0]);
        if (time <= 0 || frame >= sounding.size() || !sounding[frame]) continue;
        const MelodyAnalysis::Attack attack = melody.AttackAt(time, after, before);
        if (!attack.rest) voiced = time;
        const float reach = attack.accompanied ? 0.0F : restSeconds;
        if (!attack.rest || time - voiced <= reach) attacks[s] = attack.db;
    }
    const float threshold = AttackThreshold(attacks);
    const auto perBeat = static_cast<std::size_t>(std::max(1, profile.slotsPerBeat));
    Hops hops;
    for (std::size_t s = 0; s < slots.size(); ++s) {
        const float needed = s % perBeat == 0 ? threshold : threshold * profile.offBeatFactor;
        if (attacks[s] <= needed) continue;
        const float time = slots[s];
        hops.times.push_back(std::round(time * 1000.0F) / 1000.0F);
        hops.slots.push_back(s);
        const double was = LowEnergy(melody.spectrogram, melody.FrameAt(time + kDipSeconds[0]));
        double grown = 0;
        for (std::size_t f = melody.FrameAt(time); f <= melody.FrameAt(time + kAfterSeconds[1]); ++f) {
            grown = std::max(grown, LowEnergy(melody.spectrogram, f));
        }
        hops.lowRise.push_back(std::max(0.0, grown - was));
    }
    return hops;
}

// Where no tune carries the song (a click track, a drum loop), the hops go on the slots where
// the sound itself starts hardest: a peak of the onset envelope within a frame or two.
std::vector<float> SlotPeaks(const std::vector<float>& envelope, const Spectrogram& spectrogram,
                             const std::vector<float>& slots) {
    std::vector<float> peaks(slots.size(), 0.0F);
    for (std::size_t s = 0; s < slots.size(); ++s) {
        const float frame = (slots[s] - spectrogram.windowSeconds / 2) / spectrogram.hopSeconds;
        const long middle = std::lround(frame);
        for (long f = middle - kOnsetReachFrames; f <= middle + kOnsetReachFrames; ++f) {
            if (f >= 0 && static_cast<std::size_t>(f) < envelope.size())
                peaks[s] = std::max(peaks[s], envelope[static_cast<std::size_t>(f)]);
        }
    }
    return peaks;
}

Hops OnsetHops(const std::vector<float>& peaks, const std::vector<float>& slots) {
    std::vector<float> struck;
    for (const float peak : peaks) {
        if (peak > 0) struck.push_back(peak);
    }
    const float threshold = std::max(kLeastOnset, kOnsetShare * Quantile(std::move(struck), 0.9F));
    Hops hops;
    for (std::size_t s = 0; s < slots.size(); ++s) {
        if (peaks[s] < threshold || slots[s] <= 0) continue;
        hops.times.push_back(std::round(slots[s] * 1000.0F) / 1000.0F);
        hops.slots.push_back(s);
        hops.lowRise.push_back(peaks[s]);
    }
    return hops;
}

// The ends of a chart: a first hop within the first seconds of sound (the level floats its first
// jump to twice that hop's time, so a late one means a long float over the intro), none past
// the start of the fade, and a last one shortly before it. Added hops go on the slot where the
// sound starts hardest in that stretch, the earliest of the nearly strongest for the first.
void SettleEnds(std::vector<float>& beats, const std::vector<float>& slots, const std::vector<float>& peaks,
                float soundStart, float fadeStart) {
    std::erase_if(beats, [&](float t) { return t > fadeStart + 0.25F; });
    const auto strongest = [&](float from, float to, bool earliest) -> float {
        float best = 0;
        for (std::size_t s = 0; s < slots.size(); ++s) {
            if (slots[s] >= from && slots[s] <= to) best = std::max(best, peaks[s]);
        }
        if (best <= 0) return -1;
        for (std::size_t s = 0; s < slots.size(); ++s) {
            if (slots[s] < from || slots[s] > to) continue;
            if (earliest ? peaks[s] >= 0.5F * best : peaks[s] == best) return std::round(slots[s] * 1000.0F) / 1000.0F;
        }
        return -1;
    };
    const float firstLimit = std::max(0.3F, soundStart) + kFirstHopWithin;
    if (beats.empty() || beats.front() > firstLimit) {
        const float first = strongest(std::max(0.3F, soundStart), firstLimit, true);
        if (first > 0) beats.insert(beats.begin(), first);
    }
    if (!beats.empty() && beats.back() < fadeStart - kLastHopWithin) {
        const float last = strongest(fadeStart - kLastHopWithin, fadeStart, false);
        if (last > beats.back()) beats.push_back(last);
    }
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

// Into the difficulty's band: hops are added on the slots where the sound starts hardest among
// those left out (where the tune was too quiet to tell, orchestral and ambient music most of
// all), or the weakest taken away, a few at a time, while the level's count moves the right way.
void FitDensity(BeatChart& chart, const std::vector<float>& slots, const std::vector<float>& peaks, float step,
                const ChartProfile& profile, float soundStart, float fadeStart) {
    const float played = std::max(1.0F, fadeStart - soundStart);
    const auto rate = [&] { return static_cast<float>(chart.levelJumps) / played; };
    const auto slotOf = [&](float time) {
        const auto at = std::lower_bound(slots.begin(), slots.end(), time - 0.0015F);
        return at != slots.end() && std::abs(*at - time) < 0.0015F ? static_cast<std::size_t>(at - slots.begin())
                                                                   : slots.size();
    };
    std::vector<bool> chosen(slots.size(), false);
    for (const float beat : chart.beats) {
        if (const std::size_t s = slotOf(beat); s < slots.size()) chosen[s] = true;
    }
    const auto retime = [&] {
        chart.beats.clear();
        for (std::size_t s = 0; s < slots.size(); ++s) {
            if (chosen[s]) chart.beats.push_back(std::round(slots[s] * 1000.0F) / 1000.0F);
        }
        ChooseDistance(chart, step, profile.minJumpSeconds);
    };
    std::vector<std::size_t> order;
    const bool tooFew = rate() < profile.leastJumpsPerSecond;
    const bool tooMany = rate() > profile.mostJumpsPerSecond;
    if (!tooFew && !tooMany) return;
    for (std::size_t s = 0; s < slots.size(); ++s) {
        const bool inside = slots[s] >= soundStart && slots[s] <= fadeStart;
        if (inside && chosen[s] == tooMany && peaks[s] > 0) order.push_back(s);
    }
    // Strongest first to add, weakest first to take away.
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return tooFew ? peaks[a] > peaks[b] : peaks[a] < peaks[b]; });
    const std::size_t batch = std::max<std::size_t>(1, order.size() / kDensitySteps);
    for (std::size_t next = 0; next < order.size();) {
        const std::vector<bool> before = chosen;
        const int jumpsBefore = chart.levelJumps;
        for (const std::size_t end = std::min(order.size(), next + batch); next < end; ++next)
            chosen[order[next]] = tooFew;
        retime();
        if (tooFew ? chart.levelJumps < jumpsBefore : chart.levelJumps > jumpsBefore) {
            chosen = before;  // that batch made it worse: the level's filter thinned the stream
            retime();
        }
        if (tooFew ? rate() >= profile.leastJumpsPerSecond : rate() <= profile.mostJumpsPerSecond) break;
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
        case Difficulty::SuperEasy: return {1, 4, 1.0F, 1, 0.12F, 0.4F};
        case Difficulty::Easy: return {1, 2, 0.8F, 1, 0.2F, 0.7F};
        case Difficulty::Normal: return {1, 1, 0.6F, 1, 0.4F, 1.2F};
        case Difficulty::Advanced: return {2, 1, 0.5F, kAdvancedOffBeat, 0.5F, 1.4F};
        case Difficulty::SuperHard:
        case Difficulty::NUM_TYPE: break;
    }
    return {2, 1, 0.4F, 1, 0.6F, 1.8F};
}

BeatChart ChartBeats(const std::vector<float>& mono, int frequency, Difficulty difficulty, const std::string& name,
                     const std::stop_token& stop) {
    const auto checkStop = [&] {
        if (stop.stop_requested()) throw ImportCancelled(name + ": the import was cancelled");
    };
    BeatChart chart;
    chart.seconds = frequency > 0 ? static_cast<float>(mono.size()) / static_cast<float>(frequency) : 0.0F;
    const Spectrogram spectrogram = ComputeSpectrogram(mono, frequency, kWindow, kHop, kKeepHz);
    const std::vector<float> levelDb = HopLevels(mono);
    const float silenceDb = std::max(kSilenceFloorDb, Quantile(levelDb, 0.95F) - kSilenceBelowLoudDb);
    // A frame sounds when the middle of its window does.
    std::vector<bool> sounding(spectrogram.frames, false);
    for (std::size_t f = 0; f < spectrogram.frames; ++f) {
        const std::size_t hop = (f * kHop + kWindow / 2) / kHop;
        sounding[f] = hop < levelDb.size() && levelDb[hop] >= silenceDb;
    }
    checkStop();
    if (levelDb.empty() || *std::max_element(levelDb.begin(), levelDb.end()) < kSilenceFloorDb) {
        throw ImportError(name + ": " + SoundTraits{SoundKind::Silence}.Why());
    }
    const std::vector<float> envelope = BeatEnvelope(spectrogram, sounding);
    const BeatTrack track =
        TrackBeats(envelope, spectrogram.hopSeconds, spectrogram.windowSeconds / 2 + kEnvelopeLagSeconds);
    checkStop();
    // The harmonic part a stretch at a time: only its pitch salience is kept, a sixth of its size.
    PitchSalience salience;
    salience.frames = spectrogram.frames;
    salience.salience.reserve(spectrogram.frames * PitchSalience::kPitches);
    for (std::size_t first = 0; first < spectrogram.frames; first += kHarmonicStretch) {
        checkStop();
        const PitchSalience part =
            ComputePitchSalience(HarmonicPart(spectrogram, kTimeKernel, kFrequencyKernel, first, kHarmonicStretch));
        salience.salience.insert(salience.salience.end(), part.salience.begin(), part.salience.end());
    }
    checkStop();
    const SoundTraits traits = ClassifySound(spectrogram, salience, levelDb, track.clarity);
    chart.flatness = traits.flatness;
    chart.pauses = traits.pauses;
    chart.steadiness = traits.steadiness;
    if (traits.kind != SoundKind::Music) throw ImportError(name + ": " + traits.Why());
    const float period = track.beats.size() >= 4 ? BeatPeriod(track.beats) : 0.0F;
    if (period <= 0) {
        throw ImportError(name + ": no steady beat found (" + std::to_string(track.beats.size()) +
                          " beats tracked); is it music, and longer than a few seconds?");
    }
    chart.bpm = std::round(600.0F / period) / 10.0F;
    chart.bpmConfident = track.confidence >= 0.5F;
    chart.beatClarity = track.clarity;
    const ChartProfile profile = ProfileFor(difficulty);
    const int slotsPerBeat = std::max(1, profile.slotsPerBeat);
    const float step = period / static_cast<float>(slotsPerBeat);
    WindowSpectrum fine(kFineWindow);
    MelodyAnalysis melody{spectrogram, salience, mono, frequency, &fine};
    FindRegister(melody, sounding);
    const std::vector<float> grid = BeatGrid(track.beats, period, chart.seconds);
    const std::vector<float> slots = Slots(grid, slotsPerBeat);
    Hops hops = PickHops(melody, sounding, slots, kRestBeats * period, profile);
    const std::vector<float> peaks = SlotPeaks(envelope, spectrogram, slots);
    Hops struck = OnsetHops(peaks, slots);
    if (static_cast<float>(hops.times.size()) < kTuneShare * static_cast<float>(struck.times.size())) {
        hops = std::move(struck);
    }
    chart.beats = EveryNthBeat(hops, profile.beatsPerSlot);
    const float loudDb = Quantile(levelDb, 0.95F);
    const auto hopSeconds = static_cast<float>(kHop) / static_cast<float>(frequency);
    float soundStart = 0, fadeStart = chart.seconds;
    for (std::size_t h = 0; h < levelDb.size(); ++h) {
        if (levelDb[h] >= silenceDb) {
            soundStart = static_cast<float>(h) * hopSeconds;
            break;
        }
    }
    for (std::size_t h = levelDb.size(); h-- > 0;) {
        if (levelDb[h] >= loudDb - kFadeBelowDb) {
            fadeStart = static_cast<float>(h + 1) * hopSeconds;
            break;
        }
    }
    SettleEnds(chart.beats, slots, peaks, soundStart, fadeStart);
    if (chart.beats.empty()) throw ImportError(name + ": no strong note starts on the beat to hop on");
    const float jumpStep = step * static_cast<float>(std::max(1, profile.beatsPerSlot));
    ChooseDistance(chart, jumpStep, profile.minJumpSeconds);
    chart.playedSeconds = std::max(0.0F, fadeStart - soundStart);
    FitDensity(chart, slots, peaks, jumpStep, profile, soundStart, fadeStart);
    if (chart.levelJumps == 0) throw ImportError(name + ": the beats found leave the level nothing to jump to");
    return chart;
}

}  // namespace starhop
