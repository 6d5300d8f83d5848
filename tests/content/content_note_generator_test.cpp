/*
 * Checks how MIDI bytes become lists of playable notes, by building small files in memory, running
 * the generator over them and comparing the notes field by field. Most tests go through Generate,
 * which gathers what the callbacks deliver into an Outcome, and Chart, which writes a one-track
 * file from a list of notes. Tests about several tracks or odd event orders drive the MIDI writer
 * directly. The last tests widen the scope: one reads the encrypted sample from the assets folder,
 * and one runs seeded random charts whose note counts and hashes are fixed in a table, so a change
 * in a single bit of a time shows up.
 */
#include "content/content_note_generator.h"

#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <random>
#include <string>
#include <vector>

#include "content/binary_content_file.h"
#include "content/crypto_helper.h"
#include "content/note_generation.h"
#include "engine/log.h"
#include "tests/content/content_fixture.h"

namespace starhop {
namespace {

using test::Bytes;

// Holds everything one GenerateNotes call reported. The callbacks are counted rather than flagged,
// so a test can tell a second call from a single one.
struct Outcome {
    std::vector<NoteData> notes;
    std::vector<std::string> errors;
    int progress = 0;
    int completed = 0;
};

// The lambdas write into the local outcome by reference, so this relies on GenerateNotes making
// its calls before it returns. Every progress call must report exactly full progress. An exception
// from the reader passes straight through to the test.
Outcome Generate(const Bytes& midi, Difficulty difficulty) {
    Outcome outcome;
    ContentNoteGenerator().GenerateNotes(
        midi, difficulty,
        [&](float value, const std::vector<NoteData>&) {
            EXPECT_FLOAT_EQ(value, 1.0f);
            ++outcome.progress;
        },
        [&](const std::vector<NoteData>& notes) {
            outcome.notes = notes;
            ++outcome.completed;
        },
        [&](const std::string& text) { outcome.errors.push_back(text); });
    return outcome;
}

// One track of notes at 480 ticks per quarter note, with an optional tempo event first.
Bytes Chart(std::vector<ChartNote> notes, std::uint32_t tempo = 0, std::uint16_t division = 480) {
    MidiWriter writer(0, division);
    MidiTrackWriter& track = writer.AddTrack();
    // A tempo of 0 means that no tempo event is written. The generator then times the chart at 0.5
    // seconds per quarter note, which the expected values of several tests below rely on.
    if (tempo != 0) track.Tempo(0, tempo);
    WriteChartNotes(track, std::move(notes));
    return writer.Bytes();
}

// The threshold is exclusive: 86 ticks is still a tap with duration 0, while 87 ticks is a hold of
// 87 * 0.5 / 480 = 0.090625 seconds. A tap's real length is dropped, not rounded, and the type
// changes together with the duration.
TEST(ContentNoteGeneratorTest, HeldNotesLongerThan86TicksGetADuration) {
    struct Case {
        std::uint64_t ticks;
        float duration;
        NoteDataType type;
    };
    const std::vector<Case> cases = {
        {480, 0.5f, NoteDataType::Multi},
        {86, 0.0f, NoteDataType::Single},
        {87, 87 * (0.5f / 480.0f), NoteDataType::Multi},
        {1, 0.0f, NoteDataType::Single},
    };
    for (const Case& c : cases) {
        const Outcome outcome = Generate(Chart({{0, c.ticks, 100, 0}}), Difficulty::Advanced);
        ASSERT_EQ(outcome.notes.size(), 1u) << c.ticks;
        const NoteData& note = outcome.notes[0];
        EXPECT_FLOAT_EQ(note.duration, c.duration) << c.ticks;
        EXPECT_EQ(note.type, c.type) << c.ticks;
        EXPECT_EQ(note.nodeID, 100);
        EXPECT_EQ(note.stringIndex, 4);
        EXPECT_FALSE(note.isSlash);
        EXPECT_FALSE(note.isShake);
    }
}

// At 600000 microseconds per quarter note, tick 960 is two quarter notes in, so the note appears
// at 2 * 0.6 = 1.2 seconds. Completion and progress must each be reported exactly once.
TEST(ContentNoteGeneratorTest, TempoAndTicksGiveTheTimeInSeconds) {
    const Outcome outcome = Generate(Chart({{960, 10, 100, 0}}, 600000), Difficulty::Advanced);
    ASSERT_EQ(outcome.notes.size(), 1u);
    EXPECT_FLOAT_EQ(outcome.notes[0].timeAppear, 1.2f);
    EXPECT_EQ(outcome.completed, 1);
    EXPECT_EQ(outcome.progress, 1);
}

TEST(ContentNoteGeneratorTest, SecondsPerTickIsWorkedOutInSinglePrecision) {
    // 0.5 s / 480 ticks in float, times the tick: the last bit differs from the same sum in
    // double, and the charts in the field were timed with this one.
    const Outcome outcome = Generate(Chart({{1000, 100, 100, 0}}, 500000), Difficulty::Advanced);
    ASSERT_EQ(outcome.notes.size(), 1u);
    // These use EXPECT_EQ with hexadecimal floats because EXPECT_FLOAT_EQ accepts values a few
    // units in the last place apart, which would hide the very difference this test is about.
    EXPECT_EQ(outcome.notes[0].timeAppear, 0x1.0aaaacp+0f);
    EXPECT_EQ(outcome.notes[0].duration, 0x1.aaaaacp-4f);
}

// The first track has no tempo, so the search must go on to the second, where 1000000 comes before
// 250000 at the same tick. Tick 960 is two quarter notes, giving 2.0 seconds; the later tempo
// would give 0.5 and the default 1.0.
TEST(ContentNoteGeneratorTest, OnlyTheFirstTempoOfTheFirstTrackWithOneCounts) {
    MidiWriter writer(1, 480);
    writer.AddTrack().Meta(0, 0x03, "no tempo here").NoteOn(960, 0, 100).NoteOff(10, 0, 100);
    writer.AddTrack().Tempo(0, 1000000).Tempo(0, 250000);
    const Outcome outcome = Generate(writer.Bytes(), Difficulty::Advanced);
    ASSERT_EQ(outcome.notes.size(), 1u);
    EXPECT_FLOAT_EQ(outcome.notes[0].timeAppear, 2.0f);
}

// The same file is generated once per difficulty, and each note may appear in one list only. Note
// 127 lies above the SuperHard notes and so lands in Easy. NUM_TYPE is the count of difficulties,
// not a band, and must give an empty list.
TEST(ContentNoteGeneratorTest, EachBandHasItsNotesAndEasyTakesTheRest) {
    const Bytes midi = Chart({{0, 10, 60, 0},
                              {10, 10, 70, 0},
                              {20, 10, 76, 0},
                              {30, 10, 88, 0},
                              {40, 10, 102, 0},
                              {50, 10, 124, 0},
                              {60, 10, 127, 0}});
    const std::vector<std::pair<Difficulty, std::vector<int>>> expected = {
        {Difficulty::SuperEasy, {60}}, {Difficulty::Easy, {70, 76, 127}}, {Difficulty::Normal, {88}},
        {Difficulty::Advanced, {102}}, {Difficulty::SuperHard, {124}},    {Difficulty::NUM_TYPE, {}},
    };
    for (const auto& [difficulty, notes] : expected) {
        std::vector<int> got;
        for (const NoteData& n : Generate(midi, difficulty).notes) got.push_back(n.nodeID);
        EXPECT_EQ(got, notes) << DifficultyName(difficulty);
    }
}

// Each band is probed at its edges and just past its top, for example 64 is SuperEasy and 65 falls
// back to Easy. The value 255 is above the MIDI limit of 127 but fits the parameter type, so it
// needs an answer too.
TEST(ContentNoteGeneratorTest, SuitableDifficultyBandEdges) {
    const std::vector<std::pair<int, Difficulty>> cases = {
        {0, Difficulty::Easy},        {59, Difficulty::Easy},       {60, Difficulty::SuperEasy},
        {64, Difficulty::SuperEasy},  {65, Difficulty::Easy},       {72, Difficulty::Easy},
        {84, Difficulty::Normal},     {88, Difficulty::Normal},     {89, Difficulty::Easy},
        {96, Difficulty::Advanced},   {102, Difficulty::Advanced},  {103, Difficulty::Easy},
        {120, Difficulty::SuperHard}, {124, Difficulty::SuperHard}, {125, Difficulty::Easy},
        {255, Difficulty::Easy},
    };
    for (const auto& [note, difficulty] : cases) {
        EXPECT_EQ(ContentNoteGenerator::GetSuitableDifficulty(static_cast<std::uint8_t>(note)), difficulty) << note;
    }
}

// The writer takes deltas, so the events fall at ticks 0, 100, 110, 130, 200 and 400. Output
// follows the note-offs: 101 ends first, and the note that started at tick 0 comes last. Callers
// therefore can't assume the list is sorted by timeAppear; noteOrder is just the position in the
// list.
TEST(ContentNoteGeneratorTest, NotesComeInNoteOffOrderAndPairLastInFirstOut) {
    MidiWriter writer(0, 480);
    // 100 on at 0, 100 on at 100, off at 200 (closes the later one), off at 400; 101 short inside.
    writer.AddTrack()
        .NoteOn(0, 0, 100)
        .NoteOn(100, 0, 100)
        .NoteOn(10, 1, 101)
        .NoteOff(20, 1, 101)
        .NoteOff(70, 0, 100)
        .NoteOff(200, 0, 100)
        .EndOfTrack();
    const Outcome outcome = Generate(writer.Bytes(), Difficulty::Advanced);
    ASSERT_EQ(outcome.notes.size(), 3u);
    EXPECT_EQ(outcome.notes[0].nodeID, 101);
    EXPECT_EQ(outcome.notes[1].nodeID, 100);
    EXPECT_FLOAT_EQ(outcome.notes[1].timeAppear, 100 * (0.5f / 480.0f));
    EXPECT_FLOAT_EQ(outcome.notes[1].duration, 100 * (0.5f / 480.0f));
    EXPECT_FLOAT_EQ(outcome.notes[2].timeAppear, 0.0f);
    EXPECT_FLOAT_EQ(outcome.notes[2].duration, 400 * (0.5f / 480.0f));
    for (int i = 0; i < 3; ++i) EXPECT_EQ(outcome.notes[static_cast<std::size_t>(i)].noteOrder, i);
}

// Note 100 starts at tick 10 on channel 0 of the first track and is closed at tick 500 on channel
// 3 of the second, which gives 490 ticks. Pairing therefore goes by note number alone, over the
// tracks merged in time. The note-offs at ticks 0, 10 and 510 find nothing open and must be
// dropped without an error.
TEST(ContentNoteGeneratorTest, PairsAcrossTracksAndSkipsUnmatchedNoteOffs) {
    MidiWriter writer(1, 480);
    writer.AddTrack().NoteOff(0, 0, 100).NoteOn(10, 0, 100).NoteOff(0, 0, 101).EndOfTrack();
    writer.AddTrack().NoteOff(500, 3, 100).NoteOff(10, 3, 100).NoteOn(0, 3, 102).NoteOff(100, 3, 102).EndOfTrack();
    const Outcome outcome = Generate(writer.Bytes(), Difficulty::Advanced);
    ASSERT_EQ(outcome.notes.size(), 2u);
    EXPECT_EQ(outcome.notes[0].nodeID, 100);
    EXPECT_FLOAT_EQ(outcome.notes[0].duration, 490 * (0.5f / 480.0f));
    EXPECT_EQ(outcome.notes[1].nodeID, 102);
    EXPECT_TRUE(outcome.errors.empty());
}

// Only note 100 is in the Advanced band, so the second note is filtered out. A file with a header
// and no tracks is not an error either: it still completes, once.
TEST(ContentNoteGeneratorTest, AOneTrackFileIsChartedFromItsTrack) {
    const Outcome outcome = Generate(Chart({{0, 480, 100, 0}, {480, 10, 60, 0}}), Difficulty::Advanced);
    EXPECT_EQ(outcome.completed, 1);
    ASSERT_EQ(outcome.notes.size(), 1u);
    MidiWriter empty(1, 480);
    EXPECT_EQ(Generate(empty.Bytes(), Difficulty::Easy).completed, 1);
}

TEST(ContentNoteGeneratorTest, EmptyOrTimelessInputGoesToOnError) {
    // The capture has to exist before Generate runs, or the log line would not be recorded.
    engine::LogCapture log;
    const Outcome empty = Generate({}, Difficulty::Easy);
    EXPECT_TRUE(log.Contains("Trying to parse note data from empty MIDI content, stopping progress..."));
    EXPECT_EQ(empty.errors, (std::vector<std::string>{"MIDI file is empty"}));
    // Neither counter can be negative, so a sum of zero proves that neither callback ran.
    EXPECT_EQ(empty.completed + empty.progress, 0);
    // Without ticks per quarter note every time would be infinite.
    const Outcome timeless = Generate(Chart({{0, 10, 70, 0}}, 0, 0), Difficulty::Easy);
    EXPECT_EQ(timeless.errors, (std::vector<std::string>{"MIDI file has 0 ticks per quarter note"}));
    EXPECT_EQ(timeless.completed, 0);
    // Absent callbacks are allowed.
    ContentNoteGenerator().GenerateNotes({}, Difficulty::Easy, nullptr, nullptr, nullptr);
}

// Four bytes are enough to pass the check for empty input but not to form a header. Such data is
// reported by an exception, unlike empty input, which goes to onError, so callers have to handle
// both ways of failing.
TEST(ContentNoteGeneratorTest, UnreadableInputThrowsWithoutCallbacks) {
    int calls = 0;
    EXPECT_THROW(ContentNoteGenerator().GenerateNotes(
                     Bytes{'M', 'T', 'h', 'd'}, Difficulty::Easy, [&](float, const auto&) { ++calls; },
                     [&](const auto&) { ++calls; }, [&](const auto&) { ++calls; }),
                 MidiLoadError);
    EXPECT_EQ(calls, 0);
}

TEST(NoteGenerationTest, LoadFileContentChartsTheShippedSample) {
    const Bytes content = test::ReadFile(test::AssetsDir() / "StreamingAssets" / "Content_Sample.bin");
    // ReadFile gives an empty vector when the file can't be opened, so this stops the test early
    // if the assets folder is not where AssetsDir looks.
    ASSERT_FALSE(content.empty());
    // The shipped file is exactly our generator's sample, encrypted.
    EXPECT_EQ(CryptoHelper::DeCryptContentFile(content), WriteSampleMidi());
    BinaryContentFile sample(WriteSampleMidi());
    EXPECT_EQ(sample.tracks.size(), 2u);
    // Each difficulty must offer more than ten notes and a mix of the two kinds: at least one hold
    // and at least one tap.
    for (int d = 0; d < static_cast<int>(Difficulty::NUM_TYPE); ++d) {
        std::vector<NoteData> notes;
        int errors = 0;
        NoteGeneration::LoadFileContent(
            content, static_cast<Difficulty>(d), [&](const std::vector<NoteData>& list) { notes = list; },
            [&](const std::string&) { ++errors; });
        EXPECT_EQ(errors, 0);
        EXPECT_GT(notes.size(), 10u) << d;
        const auto held = std::count_if(notes.begin(), notes.end(), [](const NoteData& n) { return n.duration > 0; });
        EXPECT_GT(held, 0) << "long notes in band " << d;
        EXPECT_LT(held, static_cast<long>(notes.size())) << "short notes in band " << d;
    }
}

// A many-track chart of the kinds of events charts hold, written from a seed: ties within and
// across tracks, overlapping holds of one note, note-offs with no note-on, note-ons of velocity
// zero, running status, text and tempo events and deltas of every length. Only raw mt19937 draws
// are used, so the chart is the same with every standard library.
Bytes MixedChart(int trackCount, int eventsPerTrack, std::uint32_t seed) {
    std::mt19937 random(seed);
    // The standard distributions may give different numbers in different libraries, while the
    // remainder of a raw draw is the same everywhere. The order of the calls matters as well: one
    // draw added, removed or moved shifts all that follow and changes every recorded fingerprint.
    const auto draw = [&](std::uint32_t below) { return static_cast<std::uint32_t>(random() % below); };
    MidiWriter writer(1, 480);
    for (int t = 0; t < trackCount; ++t) {
        MidiTrackWriter& track = writer.AddTrack();
        if (t == 0) track.Tempo(0, 400000 + draw(200000));
        const auto channel = static_cast<std::uint8_t>(t % 16);
        bool lastWasNoteOn = false;
        for (int i = 0; i < eventsPerTrack; ++i) {
            const std::uint32_t pick = draw(100);
            // About one event in four shares the tick of the event before it, which produces the
            // ties. The second draw happens only when the first is not 0.
            std::uint32_t delta = draw(4) == 0 ? 0 : draw(240);
            // A variable-length delta carries seven bits per byte, so three bytes end at 2097151
            // and 4194304 needs a fourth. The draw above is made regardless, so the sequence stays
            // in step.
            if (pick == 0) delta = 1U << 22U;  // four bytes of delta
            const auto note = static_cast<std::uint8_t>(55 + draw(73));
            if (pick < 45) {
                // The velocity runs from 1 to 127. Zero is left out here because a note-on with
                // velocity 0 counts as a note-off, and that form has its own branch below.
                track.NoteOn(delta, channel, note, static_cast<std::uint8_t>(1 + draw(127)));
                lastWasNoteOn = true;
                continue;
            }
            // Writes two data bytes with no status byte, so the reader has to reuse the status of
            // the event before. The flag is false at the start of a track and after a text or
            // tempo event, where there is no running status to reuse.
            if (pick < 55 && lastWasNoteOn) {
                track.Event(delta, {note, static_cast<std::uint8_t>(draw(3) == 0 ? 0 : 90)});
            } else if (pick < 90) {
                track.NoteOff(delta, channel, note);
            } else if (pick < 95) {
                track.NoteOn(delta, channel, note, 0);
            } else if (pick < 98) {
                track.Meta(delta, 0x01, "cue");
            } else {
                // The first track opens with its own tempo, and only that one counts, so these
                // later events must leave the times untouched.
                track.Tempo(delta, 250000);
            }
            lastWasNoteOn = pick < 55 || (pick >= 90 && pick < 95);
        }
        track.EndOfTrack();
    }
    return writer.Bytes();
}

// FNV-1a over every field of every note, floats by their bits.
std::uint64_t Fingerprint(const std::vector<NoteData>& notes) {
    std::uint64_t hash = 14695981039346656037ULL;
    const auto mix = [&](std::uint32_t value) {
        // Bytes are taken by shifting, lowest first, so the hash does not depend on the byte order
        // of the machine.
        for (int b = 0; b < 4; ++b) {
            hash ^= (value >> (8 * b)) & 0xFFU;
            hash *= 1099511628211ULL;
        }
    };
    for (const NoteData& n : notes) {
        mix(std::bit_cast<std::uint32_t>(n.timeAppear));
        mix(static_cast<std::uint32_t>(n.nodeID));
        mix(std::bit_cast<std::uint32_t>(n.duration));
        mix(static_cast<std::uint32_t>(n.stringIndex));
        mix(static_cast<std::uint32_t>(n.noteOrder));
        mix(static_cast<std::uint32_t>(n.type));
        // Packs both flags into one word: slash alone gives 1, shake alone 2, both 3.
        mix((n.isSlash ? 1U : 0U) | (n.isShake ? 2U : 0U));
    }
    return hash;
}

TEST(ContentNoteGeneratorTest, ManyTrackChartsGiveTheNotesTheyAlwaysGave) {
    // Counts and fingerprints recorded from the reader that kept a full record per event, before
    // events were packed and the combined track became a list of tracks: every note of every
    // band must stay exactly as it was, time bits included.
    struct Case {
        int tracks;
        int eventsPerTrack;
        std::uint32_t seed;
        std::array<std::size_t, 5> counts;
        std::uint64_t fingerprint;  // of all five bands' notes one after the other
    };
    // The rows run from one track to forty, which is more than the sixteen channels, so channels
    // repeat in the last one. After a change to MixedChart or to Fingerprint these numbers no
    // longer apply and have to be recorded again.
    const std::vector<Case> cases = {
        {1, 400, 1, {8, 75, 5, 11, 4}, 0xa242ffc00bec01e9ULL},
        {2, 300, 2, {11, 115, 13, 12, 13}, 0x10fa01c0a0865de0ULL},
        {3, 200, 3, {6, 128, 10, 17, 8}, 0x0fb3cfe09749f643ULL},
        {8, 150, 8, {32, 250, 32, 39, 24}, 0xe6ef34a91098dcb5ULL},
        {16, 120, 16, {55, 457, 40, 62, 44}, 0x2470e18df145dbd0ULL},
        {16, 40, 99, {11, 121, 14, 12, 18}, 0x5293bc64e18bc3deULL},
        {40, 30, 40, {23, 240, 31, 41, 26}, 0x250d4eb7278fbdf7ULL},
    };
    for (const Case& c : cases) {
        const Bytes midi = MixedChart(c.tracks, c.eventsPerTrack, c.seed);
        std::vector<NoteData> all;
        std::array<std::size_t, 5> counts{};
        for (int d = 0; d < 5; ++d) {
            const Outcome outcome = Generate(midi, static_cast<Difficulty>(d));
            EXPECT_TRUE(outcome.errors.empty());
            counts[static_cast<std::size_t>(d)] = outcome.notes.size();
            // The hash depends on order, so the lists have to be joined in the same difficulty
            // order as when the values were recorded.
            all.insert(all.end(), outcome.notes.begin(), outcome.notes.end());
        }
        const std::string chart = std::to_string(c.tracks) + " tracks, seed " + std::to_string(c.seed);
        // The counts show which band gained or lost notes; the fingerprint also catches a change
        // that leaves the counts alone.
        EXPECT_EQ(counts, c.counts) << chart;
        EXPECT_EQ(Fingerprint(all), c.fingerprint) << chart;
    }
}

}  // namespace
}  // namespace starhop
