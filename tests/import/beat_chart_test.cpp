#include "import/beat_chart.h"

#include <gtest/gtest.h>

#include <set>

#include <cmath>
#include <numbers>
#include <random>

#include "import/audio_decoder.h"
#include "import/beat_accuracy.h"
#include "import/beat_tracker.h"
#include "import/import_error.h"
#include "import/song_synth.h"
#include "level/beat_map.h"

namespace starhop {
namespace {

KnownSong Song(float bpm, float seconds = 40, std::uint32_t seed = 1) {
    SynthOptions options;
    options.bpm = bpm;
    options.seconds = seconds;
    options.seed = seed;
    return SynthesizeSong(options);
}

// A band: kick on beats 1 and 3, snare on 2 and 4, hi-hat on every eighth, and a legato lead
// (a tone with partials, each note held to just before the next) starting notes on some beats,
// on every bar's first, often at the pitch it held. Its notes are the known beats: a chart
// follows the melody, not the drums.
struct Lead {
    float newPitchChance = 0.6F;
    float gapSeconds = 0.03F;  // between a note's end and the next one's start
    bool squareWithVibrato = false;
    float releaseSeconds = 0.01F;
};
KnownSong DrumsAndALegatoLead(float bpm, float seconds, std::uint32_t seed, const Lead& lead = {}) {
    KnownSong song;
    song.frequency = 22050;
    song.bpm = bpm;
    const auto rate = static_cast<float>(song.frequency);
    song.mono.assign(static_cast<std::size_t>(seconds * rate), 0.0F);
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> chance(0, 1);
    const auto add = [&](float start, float length, auto&& sample) {
        const auto first = static_cast<std::size_t>(start * rate);
        for (std::size_t k = 0; k < static_cast<std::size_t>(length * rate) && first + k < song.mono.size(); ++k) {
            song.mono[first + k] += sample(static_cast<float>(k) / rate);
        }
    };
    const float beat = 60 / bpm;
    const float start = 1;
    std::vector<float> onsets;
    for (int b = 0; start + beat * static_cast<float>(b + 1) < seconds - 1; ++b) {
        const float t = start + beat * static_cast<float>(b);
        if (b % 4 == 0 || chance(random) < 0.6F) onsets.push_back(t);
        if (b % 2 == 0) {
            add(t, 0.2F,
                [](float u) { return 0.6F * std::sin(2 * std::numbers::pi_v<float> * 55 * u) * std::exp(-u * 20); });
        } else {
            add(t, 0.15F, [&](float u) { return 0.3F * (2 * chance(random) - 1) * std::exp(-u * 30); });
        }
        for (const float half : {0.0F, 0.5F}) {
            add(t + half * beat, 0.04F, [&](float u) { return 0.08F * (2 * chance(random) - 1) * std::exp(-u * 80); });
        }
    }
    constexpr float kScale[] = {440.0F, 493.9F, 554.4F, 587.3F, 659.3F, 740.0F, 830.6F};
    float hz = kScale[0];
    for (std::size_t i = 0; i < onsets.size(); ++i) {
        if (chance(random) < lead.newPitchChance) hz = kScale[static_cast<std::size_t>(chance(random) * 6.99F)];
        const float end = i + 1 < onsets.size() ? onsets[i + 1] - lead.gapSeconds : onsets[i] + beat;
        const float pitch = hz;
        const float held = end - onsets[i];
        // A synth lead holds its level and dies away over a few milliseconds after its end; a
        // plucked or struck one fades.
        const float release = lead.squareWithVibrato ? lead.releaseSeconds : 0.0F;
        add(onsets[i], held + 4 * release, [&](float u) {
            const float fade = lead.squareWithVibrato ? (u < held ? 1.0F : std::exp(-(u - held) / release))
                                                      : 0.6F + 0.4F * std::exp(-u * 6);
            const float envelope = std::min(1.0F, u / 0.005F) * fade;
            // A third of a semitone's vibrato at 6 Hz, as the phase it leaves.
            constexpr float kVibratoHz = 6;
            const float depth = lead.squareWithVibrato ? 0.02F * pitch / kVibratoHz : 0.0F;
            const float phase = 2 * std::numbers::pi_v<float> * pitch * u +
                                depth * (1 - std::cos(2 * std::numbers::pi_v<float> * kVibratoHz * u));
            float tone = 0;
            for (int partial = 1; partial <= 4; ++partial) {
                const int k = lead.squareWithVibrato ? 2 * partial - 1 : partial;  // a square wave's odd partials
                tone += std::sin(phase * static_cast<float>(k)) / static_cast<float>(k);
            }
            return 0.25F * envelope * tone;
        });
    }
    song.notes = onsets;
    return song;
}

TEST(BeatChartTest, FollowsTheMelodyNotTheDrumsAndKeepsTheTempoOfASlowSong) {
    KnownSong clean = DrumsAndALegatoLead(82, 50, 5);
    KnownSong drifting = clean;
    DriftTempo(drifting, 0.96F, 1.04F);
    KnownSong late = clean;
    AddSilentIntro(late, 10);
    for (const KnownSong* song : {&clean, &drifting, &late}) {
        const BeatChart chart = ChartBeats(song->mono, song->frequency, Difficulty::Normal, "band");
        const BeatMatch match = MatchBeats(chart.beats, song->notes);
        // The drums sound on every beat, the melody starts a note on about two in three.
        EXPECT_GE(match.precision(), 0.93)
            << match.hits << " of " << match.detected << " charted, " << match.reference << " known";
        EXPECT_GE(match.recall(), 0.9);
        EXPECT_NEAR(chart.bpm, song->bpm, song->bpm * 0.01F);
    }
}

// A synth lead that often repeats its pitch, each note broken from the next by a few tens of
// milliseconds that its release (and the room) half fills: the gap is shorter than a window that
// can tell the pitch, yet each note is one the player should hop on.
TEST(BeatChartTest, HopsOnANoteRestruckAtItsOwnPitchAfterAShortGap) {
    struct Case {
        float gapSeconds;
        float releaseSeconds;
    };
    for (const Case& gap : {Case{0.03F, 0.05F}, Case{0.04F, 0.08F}}) {
        SCOPED_TRACE(gap.gapSeconds);
        const KnownSong song = DrumsAndALegatoLead(124, 40, 3,
                                                   Lead{.newPitchChance = 0.5F,
                                                        .gapSeconds = gap.gapSeconds,
                                                        .squareWithVibrato = true,
                                                        .releaseSeconds = gap.releaseSeconds});
        const BeatChart chart = ChartBeats(song.mono, song.frequency, Difficulty::Normal, "repeated notes");
        const BeatMatch match = MatchBeats(chart.beats, song.notes);
        EXPECT_GE(match.recall(), 0.98) << match.hits << " of " << match.reference << " known notes charted";
        EXPECT_GE(match.precision(), 0.95) << match.detected << " charted";
    }
}

// The test songs hold tones on half beats: the hardest charts hop on all of them.
BeatChart Chart(const KnownSong& song, Difficulty difficulty = Difficulty::SuperHard) {
    return ChartBeats(song.mono, song.frequency, difficulty, "test song");
}

TEST(BeatChartTest, HopsOnTheKnownBeatsAndFindsTheTempoAcrossTempos) {
    for (const float bpm : {90.0F, 120.0F, 170.0F}) {
        SCOPED_TRACE(bpm);
        const KnownSong song = Song(bpm);
        const BeatChart chart = Chart(song);
        const BeatMatch match = MatchBeats(chart.beats, song.notes);
        EXPECT_GE(match.fMeasure(), 0.9) << match.hits << " of " << match.detected << " charted, " << match.reference
                                         << " known";
        EXPECT_NEAR(chart.bpm, bpm, bpm * 0.01F);
        EXPECT_NEAR(chart.seconds, 40, 0.01);
        EXPECT_TRUE(std::is_sorted(chart.beats.begin(), chart.beats.end()));
        // The beat text reads back as the same times.
        const BeatMapResult parsed = ParseBeatMap(chart.BeatText(), 0);
        ASSERT_TRUE(parsed.ok()) << parsed.error;
        EXPECT_EQ(parsed.map.cache, chart.beats);
    }
}

TEST(BeatChartTest, NothingInSilentStretches) {
    KnownSong song = Song(120, 30);
    AddSilentIntro(song, 12);
    // and six seconds of silence in the middle of the music
    const auto from = static_cast<std::size_t>(25 * song.frequency);
    std::fill(song.mono.begin() + static_cast<std::ptrdiff_t>(from),
              song.mono.begin() + static_cast<std::ptrdiff_t>(from + 6 * static_cast<std::size_t>(song.frequency)),
              0.0F);
    const BeatChart chart = Chart(song);
    ASSERT_FALSE(chart.beats.empty());
    EXPECT_GE(chart.beats.front(), 12 + 2 - 0.05F);  // the music starts 2 s after the intro
    for (const float beat : chart.beats) EXPECT_FALSE(beat > 25.05F && beat < 30.95F) << beat;
    EXPECT_NEAR(chart.bpm, 120, 1.2);
}

TEST(BeatChartTest, CopesWithNoiseAndADriftingTempo) {
    KnownSong noisy = Song(120);
    AddNoise(noisy, 20);
    EXPECT_GE(MatchBeats(Chart(noisy).beats, noisy.notes).recall(), 0.9);
    KnownSong drifting = Song(120);
    DriftTempo(drifting, 0.96F, 1.04F);
    const BeatChart chart = Chart(drifting);
    EXPECT_GE(MatchBeats(chart.beats, drifting.notes).fMeasure(), 0.9);
    EXPECT_NEAR(chart.bpm, drifting.bpm, drifting.bpm * 0.01F);
}

TEST(BeatChartTest, HarderDifficultiesHopMoreOftenAndTheLevelKeepsAPlayableStream) {
    const KnownSong song = Song(100, 60, 3);
    std::size_t previousBeats = 0;
    float previousDistance = 100;
    // Each difficulty its own chart: never two the same.
    std::set<std::pair<std::string, float>> charts;
    for (const Difficulty difficulty :
         {Difficulty::SuperEasy, Difficulty::Easy, Difficulty::Normal, Difficulty::Advanced, Difficulty::SuperHard}) {
        EXPECT_TRUE(charts.insert({Chart(song, difficulty).BeatText(), Chart(song, difficulty).distanceBeat}).second)
            << DifficultyName(difficulty);
    }
    for (const Difficulty difficulty : {Difficulty::SuperEasy, Difficulty::Normal, Difficulty::SuperHard}) {
        SCOPED_TRACE(DifficultyName(difficulty));
        const BeatChart chart = Chart(song, difficulty);
        EXPECT_GT(chart.beats.size(), previousBeats);
        EXPECT_LT(chart.distanceBeat, previousDistance);
        previousBeats = chart.beats.size();
        previousDistance = chart.distanceBeat;

        BeatMap map;
        AcceptBeats(chart.beats, chart.distanceBeat, map);
        EXPECT_EQ(static_cast<int>(map.listTime.size()), chart.levelJumps);
        // Jumps come steadily to the music's end: no gap longer than two seconds (or two of the
        // difficulty's slots, for one a bar), none shorter than the difficulty asks. (The first jump takes off at time 0, so the landing after
        // it comes late whatever the chart.)
        ASSERT_GE(map.listTime.size(), 20U);
        EXPECT_LT(map.listTime.front(), 2 + 2.41F);  // within the first bar of music
        EXPECT_GT(map.listTime.back(), 57.0F);
        for (std::size_t i = 2; i < map.listTime.size(); ++i) {
            const float gap = map.listTime[i] - map.listTime[i - 1];
            const float slot = 0.6F * static_cast<float>(ProfileFor(difficulty).beatsPerSlot);
            EXPECT_LE(gap, std::max(2.0F, 2 * slot + 0.05F)) << "after " << map.listTime[i - 1];
            EXPECT_GE(gap, ProfileFor(difficulty).minJumpSeconds - 0.05F);
        }
    }
}

TEST(BeatChartTest, SilenceOrNoiseAloneIsNoSongToChart) {
    const std::vector<float> silence(22050 * 10, 0.0F);
    EXPECT_THROW((void)ChartBeats(silence, 22050, Difficulty::Normal, "quiet.wav"), ImportError);
    try {
        (void)ChartBeats(std::vector<float>(22050, 0.1F), 22050, Difficulty::Normal, "hum.wav");
        ADD_FAILURE() << "a second of hum charted";
    } catch (const ImportError& error) {
        EXPECT_EQ(std::string(error.what()).rfind("hum.wav: ", 0), 0U) << error.what();
    }
}

// Music without a tune is still a song; what is no music is refused with the reason.
TEST(BeatChartTest, AClickTrackAndADrumLoopAreSongsNoiseSilenceAndSpeechAreNot) {
    for (const KnownSong& song : {SynthesizeClickTrack(120, 30), SynthesizeDrumLoop(100, 30)}) {
        const BeatChart chart = ChartBeats(song.mono, song.frequency, Difficulty::Normal, "beat.wav");
        EXPECT_NEAR(chart.bpm, song.bpm, 1.0F);
        EXPECT_GE(chart.levelJumps, 5);
        EXPECT_GE(MatchBeats(chart.beats, song.notes).precision(), 0.9);
    }
    struct Refused {
        const char* name;
        std::vector<float> mono;
        int frequency;
        const char* says;
    };
    std::vector<Refused> refused;
    refused.push_back({"noise.wav", SynthesizeNoise(30).mono, 22050, "it sounds like noise, not music"});
    refused.push_back({"silence.wav", std::vector<float>(22050 * 30, 0.0F), 22050, "it is silent"});
    const DecodedAudio speech = DecodeAudioFile(std::filesystem::path(STARHOP_IMPORT_TEST_DATA) / "speech.ogg");
    refused.push_back({"speech.ogg", speech.mono, speech.frequency, "it sounds like speech, not music"});
    for (const Refused& sound : refused) {
        try {
            (void)ChartBeats(sound.mono, sound.frequency, Difficulty::Normal, sound.name);
            ADD_FAILURE() << sound.name << " was charted";
        } catch (const ImportError& error) {
            EXPECT_EQ(std::string(error.what()).rfind(std::string(sound.name) + ": " + sound.says, 0), 0U)
                << error.what();
        }
    }
}

// A pulse at 240 BPM is tapped at 120; at 172 the pulse played stays, but listeners tap it at 86
// as often, so the card would not say.
TEST(BeatChartTest, TheTempoIsTheLevelAListenerTaps) {
    struct Case {
        float played;
        float tapped;
        bool confident;
    };
    for (const Case c : {Case{240, 120, true}, Case{120, 120, true}, Case{172, 172, false}, Case{75, 75, true}}) {
        const KnownSong clicks = SynthesizeClickTrack(c.played, 40);
        const BeatChart chart = ChartBeats(clicks.mono, clicks.frequency, Difficulty::Normal, "clicks.wav");
        EXPECT_NEAR(chart.bpm, c.tapped, c.tapped * 0.02F) << c.played;
        EXPECT_EQ(chart.bpmConfident, c.confident) << c.played;
    }
    EXPECT_NEAR(PerceivedTempoPrior(120), 1.0, 1e-9);
    EXPECT_GT(PerceivedTempoPrior(120), PerceivedTempoPrior(240));
    EXPECT_GT(PerceivedTempoPrior(120), PerceivedTempoPrior(60));
}

// The level floats its first jump to twice the first hop's time: after a long quiet intro the
// first hop still comes within the first seconds of sound, and the last before the fade.
TEST(BeatChartTest, TheFirstHopComesSoonAfterTheSoundStartsAndTheLastBeforeTheFade) {
    SynthOptions options;
    options.bpm = 110;
    options.seconds = 50;
    options.firstBeat = 1;
    KnownSong song = SynthesizeSong(options);
    // A quiet intro: the first 14 s at -30 dB; then a fade over the last 8 s.
    const auto rate = static_cast<float>(song.frequency);
    for (std::size_t i = 0; i < song.mono.size(); ++i) {
        const float t = static_cast<float>(i) / rate;
        if (t < 14) song.mono[i] *= 0.03F;
        if (t > 42) song.mono[i] *= std::pow(0.001F, (t - 42) / 8);
    }
    for (const Difficulty difficulty : {Difficulty::SuperEasy, Difficulty::Normal, Difficulty::SuperHard}) {
        SCOPED_TRACE(DifficultyName(difficulty));
        const BeatChart chart = ChartBeats(song.mono, song.frequency, difficulty, "intro.wav");
        ASSERT_FALSE(chart.beats.empty());
        EXPECT_LE(chart.beats.front(), 1 + 2.5F + 0.01F);
        EXPECT_GE(chart.beats.back(), 40.0F);
        EXPECT_LE(chart.beats.back(), 46.0F);
    }
}

TEST(BeatAccuracyTest, PairsEachBeatOnceWithinTheTolerance) {
    const BeatMatch match = MatchBeats({1.0F, 1.04F, 2.0F, 3.2F}, {1.02F, 2.06F, 3.0F, 4.0F}, 0.05F);
    EXPECT_EQ(match.hits, 1);  // 1.0 takes 1.02; 1.04 finds it taken; 2.0 and 3.2 are too far
    EXPECT_EQ(MatchBeats({2.0F}, {2.05F}).hits, 1);
    EXPECT_DOUBLE_EQ(MatchBeats({1, 2}, {1, 2, 3, 4}).fMeasure(), 2 * 1.0 * 0.5 / 1.5);
    EXPECT_DOUBLE_EQ(MatchBeats({}, {1}).fMeasure(), 0.0);
}

}  // namespace
}  // namespace starhop
