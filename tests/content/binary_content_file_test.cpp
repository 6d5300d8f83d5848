/*
 * Feeds hand-made MIDI bytes to BinaryContentFile and checks the events, track summaries and error
 * causes it gives back. The early tests read single tracks and pin how bytes become events,
 * including some departures from the MIDI standard that must stay. The CombineTest cases then
 * merge several tracks into one time-ordered list. The merge is made on demand by CombinedTrack()
 * and also changes what the separate tracks report: an event's sampleTime equals its own delta
 * before the merge and is the gap to the previous merged event after it.
 */
#include "content/binary_content_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <memory>
#include <random>

#include "tests/content/content_fixture.h"

namespace starhop {
namespace {

using test::Bytes;
using test::OneTrackFile;

// Returns the cause of a failed load, or "loaded" if there was none, so a file that is wrongly
// accepted shows up as a mismatch. The message from what() is the same for every failure; only
// cause() tells them apart.
std::string LoadCause(const Bytes& bytes) {
    try {
        BinaryContentFile file(bytes);
    } catch (const MidiLoadError& error) {
        EXPECT_STREQ(error.what(), "Midi Failed to Load!");
        return error.cause();
    }
    return "loaded";
}

TEST(BinaryContentFileTest, DeltaTimesAreVariableLengthOfAtMostFourBytes) {
    struct Case {
        Bytes delta;
        std::uint32_t expected;
    };
    // Each byte carries seven bits, and a set top bit means that another byte follows. 0x81 0x00
    // is 1 × 128 + 0 = 128, 0x81 0x80 0x80 0x00 is 1 × 128³ = 2097152, and four full bytes give
    // 2²⁸ - 1.
    const std::vector<Case> cases = {
        {{0x00}, 0},
        {{0x7F}, 127},
        {{0x81, 0x00}, 128},
        {{0x81, 0x80, 0x80, 0x00}, 2097152},
        {{0xFF, 0xFF, 0xFF, 0x7F}, 268435455},
    };
    for (const Case& c : cases) {
        MidiWriter writer(0, 480);
        // The delta is followed by a bare end of track, the only event, so the event's delta is
        // also the track's total time.
        writer.AddTrack().Raw(c.delta).Raw(Bytes{0xFF, 0x2F, 0x00});
        BinaryContentFile file(writer.Bytes());
        ASSERT_EQ(file.tracks.at(0).midiEvents.size(), 1u);
        EXPECT_EQ(file.tracks[0].midiEvents[0].deltaTime, c.expected);
        EXPECT_EQ(file.tracks[0].totalTime, c.expected);
    }
    // The fourth byte still has its top bit set, which asks for a fifth.
    EXPECT_EQ(LoadCause(OneTrackFile({0x81, 0x80, 0x80, 0x80, 0x00, 0xFF, 0x2F, 0x00})), "Invalid Var Int");
}

TEST(BinaryContentFileTest, RunningStatusContinuesTheLastKind) {
    // After a meta event the next data byte is a meta type; after a note-on, two data bytes.
    BinaryContentFile file(OneTrackFile({0x00, 0xFF, 0x01, 0x01, 'a', 0x00, 0x03, 0x01, 'b',  //
                                         0x10, 0x93, 0x3C, 0x40, 0x10, 0x3E, 0x41, 0x10, 0x3C, 0x00}));
    const auto& events = file.tracks[0].midiEvents;
    ASSERT_EQ(events.size(), 5u);
    // The bytes 0x03 0x01 'b' have no 0xFF before them: 0x03 is taken as the meta type, 0x01 as
    // the length.
    EXPECT_EQ(events[1].midiMetaEvent, MidiMetaEvent::Sequence_Or_Track_Name);
    EXPECT_EQ(std::get<std::string_view>(events[1].Parameters()[1]), "b");
    EXPECT_EQ(file.tracks[0].trackName, "b");
    EXPECT_EQ(events[3].midiChannelEvent, MidiChannelEvent::Note_On);
    // 0x3E 0x41 continue the status 0x93, so the event keeps both the kind note-on and channel 3.
    EXPECT_EQ(events[3].parameter1, 0x3E);
    EXPECT_EQ(events[3].parameter2, 0x41);
    EXPECT_EQ(events[3].channel, 3);
    // The two text events have delta 0 and the three notes 0x10 each, which adds up to 0x30.
    EXPECT_EQ(events[4].deltaTimeFromStart, 0x30u);
}

// One row of the table: a track and the kind of each event expected from it. The side of the pair
// that does not apply is None; a system exclusive event has None on both.
struct KeptQuirk {
    const char* name;
    Bytes track;
    std::vector<std::pair<MidiChannelEvent, MidiMetaEvent>> kinds;
};

// Rules this reader keeps where files in the field rely on them, each with a neighbour that a
// reader following the stated lengths, or the standard's running status, would read otherwise.
TEST(BinaryContentFileTest, KeptQuirksReadExactlyAsBefore) {
    using C = MidiChannelEvent;
    using M = MidiMetaEvent;
    // In the first row the event ends after 0x20, so the next 0x00 is a delta and 0x90 a note-on;
    // a reader trusting the length 4 would swallow that 0x00. The second row does the same with
    // 0xFF 0x2F 0x01. In the third, 0x3C 0x40 0xF7 follows a system exclusive event and is read as
    // another one up to its 0xF7, not as a note continuing the earlier 0x90.
    const std::vector<KeptQuirk> table = {
        {"a tempo event takes six bytes whatever its stated length",
         {0x00, 0xFF, 0x51, 0x04, 0x07, 0xA1, 0x20, 0x00, 0x90, 0x3C, 0x40},
         {{C::None, M::Tempo}, {C::Note_On, M::None}}},
        {"an end of track takes three bytes whatever its stated length",
         {0x00, 0xFF, 0x2F, 0x01, 0x00, 0x90, 0x3C, 0x40},
         {{C::None, M::End_of_Track}, {C::Note_On, M::None}}},
        {"after a system exclusive event a data byte starts another one",
         {0x00, 0x90, 0x3C, 0x40, 0x00, 0xF0, 0x01, 0xF7, 0x00, 0x3C, 0x40, 0xF7, 0x00, 0xFF, 0x2F, 0x00},
         {{C::Note_On, M::None}, {C::None, M::None}, {C::None, M::None}, {C::None, M::End_of_Track}}},
    };
    for (const KeptQuirk& row : table) {
        MidiWriter writer(0, 480);
        writer.AddTrack().Raw(row.track);
        const BinaryContentFile file(writer.Bytes());
        std::vector<std::pair<MidiChannelEvent, MidiMetaEvent>> kinds;
        for (const BinaryContentEvent& e : file.tracks[0].midiEvents)
            kinds.emplace_back(e.midiChannelEvent, e.midiMetaEvent);
        EXPECT_EQ(kinds, row.kinds) << row.name;
    }
    MidiWriter writer(0, 480);
    writer.AddTrack().Raw(table[0].track);
    const BinaryContentFile tempo(writer.Bytes());
    // 0x07A120 is 500000: the tempo value still comes from three bytes although the event states
    // four.
    EXPECT_EQ(std::get<std::uint32_t>(tempo.tracks[0].midiEvents[0].Parameters()[0]), 500000u);
    EXPECT_EQ(tempo.tracks[0].midiEvents[1].parameter1, 0x3C);
}

TEST(BinaryContentFileTest, VelocityZeroNoteOnIsANoteOffThatCountsAsPlayed) {
    BinaryContentFile file(OneTrackFile({0x00, 0x90, 0x40, 0x64, 0x60, 0x90, 0x40, 0x00, 0x00, 0x80, 0x40, 0x00}));
    const auto& events = file.tracks[0].midiEvents;
    EXPECT_EQ(events[1].midiChannelEvent, MidiChannelEvent::Note_Off);
    EXPECT_EQ(events[2].midiChannelEvent, MidiChannelEvent::Note_Off);
    // The counted events are the two with status 0x90, the second of them with velocity 0. The
    // note-off written as 0x80 is not counted.
    EXPECT_EQ(file.tracks[0].notesPlayed, 2u);
    EXPECT_EQ(std::get<std::uint8_t>(events[0].Parameters()[1]), 0x40);
    EXPECT_EQ(std::get<std::uint8_t>(events[0].Parameters()[2]), 0x64);
}

TEST(BinaryContentFileTest, ChannelEventsKeepTheirData) {
    BinaryContentFile file(
        OneTrackFile({0x00, 0xA2, 0x3C, 0x11, 0x00, 0xB2, 0x07, 0x64, 0x00, 0xD2, 0x22, 0x00, 0xE2, 0x00,
                      0x40, 0x00, 0xE2, 0x7F, 0x7F, 0x00, 0xF0, 0x01, 0x02, 0xF7, 0x00, 0xB2, 0x0A, 0x20}));
    // The statuses in the data are A2, B2, D2, E2, E2, F0 and B2. 0xD2 takes a single data byte,
    // so reading two would shift all events after it.
    const auto& e = file.tracks[0].midiEvents;
    ASSERT_EQ(e.size(), 7u);
    EXPECT_EQ(e[0].midiChannelEvent, MidiChannelEvent::Note_Aftertouch);
    EXPECT_EQ(e[0].parameter2, 0x11);
    // The pressure is kept in parameter2 but is not offered through Parameters(), where that place
    // is empty.
    EXPECT_TRUE(std::holds_alternative<std::monostate>(e[0].Parameters()[1]));
    EXPECT_EQ(e[1].midiChannelEvent, MidiChannelEvent::Controller);
    EXPECT_EQ(e[2].midiChannelEvent, MidiChannelEvent::Channel_Aftertouch);
    EXPECT_EQ(e[2].parameter1, 0x22);
    // The low seven bits come first: 0x00 0x40 is 64 × 128 = 8192, the centre, and gives 0. 0x7F
    // 0x7F is 16383, and (16383 - 8192) / 8192 gives the highest value, just under 1.
    EXPECT_DOUBLE_EQ(std::get<double>(e[3].Parameters()[1]), 0.0);
    EXPECT_DOUBLE_EQ(std::get<double>(e[4].Parameters()[1]), 8191.0 / 8192.0);
    // A system-exclusive event has no kind and runs to its 0xF7; the next event starts after it.
    EXPECT_EQ(e[5].midiChannelEvent, MidiChannelEvent::None);
    // isChannelEvent() is true here although the channel kind is None, so it cannot be used alone
    // to pick out notes and controllers.
    EXPECT_TRUE(e[5].isChannelEvent());
    EXPECT_EQ(e[6].midiChannelEvent, MidiChannelEvent::Controller);
    EXPECT_EQ(e[6].channel, 2);
}

TEST(BinaryContentFileTest, MetaEventsStoreTheirData) {
    BinaryContentFile file(OneTrackFile({
        0x00, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20,     // tempo 500000
        0x00, 0xFF, 0x58, 0x04, 4,    2,    24,   8,  // time signature
        0x00, 0xFF, 0x59, 0x02, 0xFE, 0x01,           // key signature, 2 bytes
        0x00, 0xFF, 0x05, 0x02, 'l',  'a',            // lyric
        0x00, 0xFF, 0x06, 0x01, 'm',                  // marker
        0x00, 0xFF, 0x20, 0x01, 0x05,                 // channel prefix
        0x00, 0xFF, 0x7F, 0x03, 1,    2,    3,        // sequencer specific
        0x00, 0xFF, 0x2F, 0x00,                       // end of track: parsing goes on
        0x00, 0xFF, 0x60, 0x01, 0x00,                 // unknown type
    }));
    const auto& e = file.tracks[0].midiEvents;
    // All nine lines of data become events: the end of track does not stop the reader, and the
    // unknown type 0x60 is kept with kind None rather than dropped.
    ASSERT_EQ(e.size(), 9u);
    EXPECT_EQ(e[0].midiMetaEvent, MidiMetaEvent::Tempo);
    EXPECT_EQ(std::get<std::uint32_t>(e[0].Parameters()[0]), 500000u);
    EXPECT_EQ(std::get<std::uint8_t>(e[0].Parameters()[4]), 3);
    EXPECT_EQ(e[1].midiMetaEvent, MidiMetaEvent::Time_Signature);
    EXPECT_EQ(std::get<std::uint8_t>(e[1].Parameters()[2]), 24);
    EXPECT_EQ(e[2].midiMetaEvent, MidiMetaEvent::Key_Signature);
    // A key signature has two data bytes, so the place after them is empty.
    EXPECT_TRUE(std::holds_alternative<std::monostate>(e[2].Parameters()[2]));
    EXPECT_EQ(file.tracks[0].lyricText, "la");
    EXPECT_EQ(file.tracks[0].markerText, "m");
    EXPECT_EQ(std::get<std::uint8_t>(e[5].Parameters()[1]), 5);
    // The span is a view into data that the file holds, so it is copied before it is compared.
    const auto bytes = std::get<std::span<const std::uint8_t>>(e[6].Parameters()[0]);
    EXPECT_EQ(Bytes(bytes.begin(), bytes.end()), (Bytes{1, 2, 3}));
    EXPECT_EQ(e[7].midiMetaEvent, MidiMetaEvent::End_of_Track);
    EXPECT_EQ(e[8].midiMetaEvent, MidiMetaEvent::None);
    EXPECT_FALSE(e[7].isChannelEvent());
}

TEST(BinaryContentFileTest, EventDataOutlivesTheBytesItWasReadFrom) {
    auto input =
        std::make_unique<Bytes>(OneTrackFile({0x00, 0xFF, 0x03, 0x02, 'h',  'i', 0x00, 0xFF, 0x51, 0x03, 0x07, 0xA1,
                                              0x20, 0x00, 0xFF, 0x7F, 0x02, 9,   8,    0x00, 0xFF, 0x2F, 0x00}));
    BinaryContentFile read(*input);
    // Overwriting the bytes before freeing them makes the test fail dependably if an event still
    // looked at the input; freed memory might happen to keep its old content.
    std::fill(input->begin(), input->end(), 0);
    input.reset();
    // The move is part of the test: text and data read after it must not refer to the object that
    // was moved from.
    BinaryContentFile file = std::move(read);
    const auto& e = file.tracks[0].midiEvents;
    EXPECT_EQ(std::get<std::string_view>(e[0].Parameters()[1]), "hi");
    EXPECT_EQ(std::get<std::uint32_t>(e[1].Parameters()[0]), 500000u);
    const auto bytes = std::get<std::span<const std::uint8_t>>(e[2].Parameters()[0]);
    EXPECT_EQ(Bytes(bytes.begin(), bytes.end()), (Bytes{9, 8}));
}

TEST(BinaryContentFileTest, HeaderFieldsAndTempoDefaults) {
    // The top bit of the last header word selects the time format, and the other 15 bits are kept
    // as the tick value, here 0x1E28.
    MidiWriter writer(7, 0x8000 | 0x1E28);
    writer.AddTrack().EndOfTrack();
    BinaryContentFile file(writer.Bytes());
    EXPECT_EQ(file.MidiHeader().midiFormat, MidiFormat::SingleTrack);  // 7 is no format
    EXPECT_EQ(file.MidiHeader().timeFormat, MidiTimeFormat::FamesPerSecond);
    EXPECT_EQ(file.MidiHeader().deltaTicksPerQuarterNote, 0x1E28);
    EXPECT_EQ(file.MicroSecondsPerQuarterNote(), 500000u);
    // BPM follows the tempo as 60000000 / microseconds: 500000 gives 120 and 600000 gives 100. A
    // tempo of 0 gives 0 instead of a division by zero.
    EXPECT_EQ(file.BPM, 120u);
    file.SetMicroSecondsPerQuarterNote(600000);
    EXPECT_EQ(file.BPM, 100u);
    file.SetMicroSecondsPerQuarterNote(0);
    EXPECT_EQ(file.BPM, 0u);
}

TEST(BinaryContentFileTest, ProgramListsStartWithZeroAndDrumsGoApart) {
    // 0xC9 is a program change on channel 9, counted from 0, which goes to the drum list. Channels
    // 1 and 2 both choose program 5, which is listed once, and the 0 of channel 3 is already there
    // from the start.
    BinaryContentFile file(OneTrackFile({0x00, 0xC9, 0x19, 0x00, 0xC1, 0x05, 0x00, 0xC2, 0x05, 0x00, 0xC3, 0x00}));
    EXPECT_EQ(file.tracks[0].programs, (Bytes{0, 5}));
    EXPECT_EQ(file.tracks[0].drumPrograms, (Bytes{0, 0x19}));
    BinaryContentFile plain(OneTrackFile({0x00, 0xFF, 0x2F, 0x00}));
    EXPECT_EQ(plain.tracks[0].programs, (Bytes{0}));
    EXPECT_EQ(plain.tracks[0].drumPrograms, (Bytes{0}));
}

TEST(BinaryContentFileTest, BadFilesFailWithTheirCause) {
    MidiWriter negativeCount(1, 480);
    Bytes negative = negativeCount.Bytes();
    // The header is 14 bytes long with the track count at offsets 10 and 11. It is read as a
    // signed 16-bit number, so 0xFFFF is -1.
    negative[10] = 0xFF;  // track count -1
    negative[11] = 0xFF;
    Bytes badTrack = OneTrackFile({0x00, 0xFF, 0x2F, 0x00});
    // Offset 14 is the first letter of the track's "MTrk" mark.
    badTrack[14] = 'X';
    Bytes negativeLength = OneTrackFile({0x00, 0xFF, 0x2F, 0x00});
    // Offset 18 is the highest byte of the track length; 0x80 there sets the sign of the 32-bit
    // number.
    negativeLength[18] = 0x80;
    Bytes cutShort = OneTrackFile({0x00, 0xFF, 0x2F, 0x00});
    // The chunk still states 4 bytes, but only 3 remain.
    cutShort.pop_back();
    Bytes missingTrack = OneTrackFile({0x00, 0xFF, 0x2F, 0x00});
    missingTrack[11] = 2;  // says two tracks, holds one

    struct Case {
        std::string name;
        Bytes bytes;
        std::string cause;
    };
    const std::vector<Case> cases = {
        {"empty", {}, "Not a valid midi file!"},
        {"other format", {'R', 'I', 'F', 'F', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, "Not a valid midi file!"},
        {"header cut", {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0}, "The file ends inside the header"},
        {"negative track count", negative, "Negative track count -1"},
        {"not a track", badTrack, "Invalid track!"},
        {"missing track", missingTrack, "Invalid track!"},
        {"negative length", negativeLength, "Negative track length"},
        {"chunk past the file end", cutShort, "Track 1 is cut short: its chunk holds 4 bytes, the file has 3 left"},
        {"first event without status", OneTrackFile({0x00, 0x3C, 0x40}),
         "Event without a status byte and no running status"},
        {"note cut", OneTrackFile({0x00, 0x90, 0x3C}), "Read past the end of the track"},
        {"delta cut", OneTrackFile({0x81}), "Read past the end of the track"},
        {"text past the chunk", OneTrackFile({0x00, 0xFF, 0x01, 0x05, 'a'}), "Read past the end of the track"},
        {"tempo cut", OneTrackFile({0x00, 0xFF, 0x51, 0x03, 0x07}), "Read past the end of the track"},
        {"unterminated system exclusive", OneTrackFile({0x00, 0xF0, 0x01, 0x02}), "Read past the end of the track"},
    };
    for (const Case& c : cases) {
        const std::string cause = LoadCause(c.bytes);
        // Compares only the beginning of the cause, so the reader may add details behind it
        // without breaking a row.
        EXPECT_EQ(cause.substr(0, c.cause.size()), c.cause) << c.name;
    }
}

class CombineTest : public ::testing::Test {
protected:
    // Track 1: events at ticks 0, 10, 30; track 2: at 10, 20.
    static Bytes TwoTracks() {
        MidiWriter writer(1, 480);
        // The first argument is the delta from the event before, not the tick: 0, 10 and 20 place
        // the events at 0, 10 and 30.
        writer.AddTrack().NoteOn(0, 0, 60).NoteOn(10, 0, 61).NoteOff(20, 0, 60);
        writer.AddTrack().NoteOn(10, 1, 70).NoteOff(10, 1, 70);
        return writer.Bytes();
    }
};

TEST_F(CombineTest, EventsAreTimeOrderedLowerTrackFirst) {
    BinaryContentFile file(TwoTracks());
    // No call to CombineTracks() is needed first; the merge happens on this request.
    const BinaryContentCombinedTrack* combined = file.CombinedTrack();
    ASSERT_NE(combined, nullptr);
    std::vector<std::pair<int, std::uint32_t>> order;  // (note, delta in the combined track)
    for (const BinaryContentEvent& e : combined->midiEvents) order.emplace_back(e.parameter1, e.sampleTime);
    // The ticks are 0, 10, 10, 20 and 30, which gives the gaps 0, 10, 0, 10, 10. At tick 10 note
    // 61 comes before 70 because its track comes first.
    const std::vector<std::pair<int, std::uint32_t>> expected = {{60, 0}, {61, 10}, {70, 0}, {70, 10}, {60, 10}};
    EXPECT_EQ(order, expected);
    EXPECT_EQ(combined->totalTime, 30u);
    EXPECT_EQ(combined->notesPlayed, 3u);  // note-offs written as 0x80 do not count
    // The same events: per-track values are kept, and a track shows the combined deltas too.
    const auto fourth = std::next(combined->midiEvents.begin(), 3);
    // Events reached through either list must compare equal after the merge, sampleTime included.
    EXPECT_EQ(*fourth, file.tracks[1].midiEvents[1]);
    EXPECT_EQ(fourth->deltaTime, 10u);
    EXPECT_EQ(fourth->deltaTimeFromStart, 20u);
}

TEST_F(CombineTest, ManyTracksKeepTheSameOrder) {
    // Ten tracks: all start at tick 0 (a ten-way tie), then each has one event at 100 - 10 t.
    MidiWriter writer(1, 480);
    // Track 0 ends at tick 100 and track 9 at tick 10, so after the tie at the start the merge has
    // to take the tracks in reverse order.
    for (int t = 0; t < 10; ++t) {
        writer.AddTrack()
            .NoteOn(0, 0, static_cast<std::uint8_t>(60 + t))
            .NoteOff(static_cast<std::uint32_t>(100 - 10 * t), 0, static_cast<std::uint8_t>(60 + t));
    }
    BinaryContentFile file(writer.Bytes());
    std::vector<std::pair<int, std::uint64_t>> order;  // (note, absolute tick)
    for (const BinaryContentEvent& e : file.CombinedTrack()->midiEvents)
        order.emplace_back(e.parameter1, e.deltaTimeFromStart);
    std::vector<std::pair<int, std::uint64_t>> expected;
    // The tie at tick 0 is settled by track number, 60 to 69; after it come 69 at tick 10, 68 at
    // 20 and so on, down to 60 at 100.
    for (int t = 0; t < 10; ++t) expected.emplace_back(60 + t, 0);
    for (int t = 9; t >= 0; --t) expected.emplace_back(60 + t, 100 - 10 * t);
    EXPECT_EQ(order, expected);
    EXPECT_EQ(file.CombinedTrack()->totalTime, 100u);
}

TEST_F(CombineTest, TracksAndTheCombinedTrackAgreeOnEveryEvent) {
    // Six tracks of small deltas, zeros among them: ties across tracks and within one, events past
    // many blocks of kept ticks, and an empty track.
    std::mt19937 random(11);
    MidiWriter writer(1, 480);
    for (int t = 0; t < 6; ++t) {
        MidiTrackWriter& track = writer.AddTrack();
        // Gives 40, 53, 66, 79, 0 and 105 events. The empty fifth track must neither stop the
        // merge nor shift the numbers of the tracks.
        const int count = t == 4 ? 0 : 40 + 13 * t;
        for (int i = 0; i < count; ++i) {
            // The deltas are 0, 2, 4 or 6, so about a quarter of the events share the tick of the
            // event before them in their track.
            const std::uint32_t delta = std::uniform_int_distribution<std::uint32_t>(0, 3)(random) * 2;
            track.NoteOn(delta, static_cast<std::uint8_t>(t), static_cast<std::uint8_t>(i % 128));
        }
    }
    BinaryContentFile file(writer.Bytes());
    // Where an event belongs: its absolute tick, its track and its index there.
    struct Read {
        std::uint64_t tick;
        std::size_t track;
        std::size_t index;
    };
    std::vector<Read> expected;
    for (std::size_t t = 0; t < file.tracks.size(); ++t) {
        std::uint64_t tick = 0;
        std::size_t index = 0;
        for (const BinaryContentEvent& e : file.tracks[t].midiEvents) {
            tick += e.deltaTime;
            EXPECT_EQ(e.deltaTimeFromStart, tick);
            // Holds only before the merge, so this loop has to run ahead of the call to
            // CombinedTrack().
            EXPECT_EQ(e.sampleTime, e.deltaTime) << "not combined yet";
            expected.push_back({tick, t, index++});
        }
    }
    // The entries were added track by track, so a stable sort by tick alone leaves ties in track
    // order and, within a track, in file order. That is the rule the merge must follow.
    std::stable_sort(expected.begin(), expected.end(), [](const Read& a, const Read& b) { return a.tick < b.tick; });

    const BinaryContentCombinedTrack* combined = file.CombinedTrack();
    ASSERT_NE(combined, nullptr);
    ASSERT_EQ(combined->midiEvents.size(), expected.size());
    std::uint64_t previous = 0;
    auto it = combined->midiEvents.begin();
    for (const Read& read : expected) {
        const BinaryContentEvent e = *it++;
        // Reads the event by its index, in an order that jumps between tracks, while the iterator
        // above walks the merged list in sequence. Both ways must give the same event.
        const BinaryContentEvent fromTrack = file.tracks[read.track].midiEvents[read.index];
        ASSERT_EQ(e, fromTrack) << "track " << read.track << " event " << read.index;
        EXPECT_EQ(e.deltaTimeFromStart, read.tick);
        // After the merge, sampleTime is the distance to the previous event of any track, and 0
        // for events on the same tick.
        EXPECT_EQ(e.sampleTime, read.tick - previous);
        previous = read.tick;
    }
    EXPECT_EQ(it, combined->midiEvents.end());
    EXPECT_EQ(combined->totalTime, previous);
    // Walking a track shows the same combined deltas as reading its events one by one.
    std::size_t index = 0;
    for (const BinaryContentEvent& e : file.tracks[3].midiEvents) EXPECT_EQ(e, file.tracks[3].midiEvents[index++]);
}

TEST_F(CombineTest, CombiningTwiceChangesNothing) {
    BinaryContentFile file(TwoTracks());
    file.CombineTracks();
    file.CombineTracks();
    EXPECT_EQ(file.CombinedTrack()->totalTime, 30u);
    // The event lies at tick 30 and the merged one before it at 20, hence 10, although its own
    // delta is 20. A second merge that started from already changed values would give another
    // number.
    EXPECT_EQ(file.tracks[0].midiEvents[2].sampleTime, 10u);
}

TEST_F(CombineTest, EventQueriesScanTracksOrTheCombinedTrack) {
    BinaryContentFile file(TwoTracks());
    const auto notesOf = [](const std::vector<BinaryContentEvent>& events) {
        std::vector<int> notes;
        for (const auto& e : events) notes.push_back(e.parameter1);
        return notes;
    };
    // With no merged list yet, the tracks are scanned one after the other.
    const auto before = file.getAllMidiEventsofType(MidiChannelEvent::Note_On, MidiMetaEvent::None, false);
    EXPECT_EQ(notesOf(before), (std::vector<int>{60, 61, 70}));
    (void)file.CombinedTrack();
    // Once the merged list exists, the same query with false follows time order: note 70 ends at
    // tick 20 and note 60 at 30. Asking for notes can therefore change its order after a call to
    // CombinedTrack().
    EXPECT_EQ(notesOf(file.getAllMidiEventsofType(MidiChannelEvent::Note_Off, MidiMetaEvent::None, false)),
              (std::vector<int>{70, 60}));
    // Passing true scans track by track even though the merged list exists, so 60 of the first
    // track comes first again.
    EXPECT_EQ(notesOf(file.getAllMidiEventsofType(MidiChannelEvent::Note_Off, MidiMetaEvent::None, true)),
              (std::vector<int>{60, 70}));
}

TEST_F(CombineTest, OneTrackFileHasNoCombinedTrack) {
    BinaryContentFile file(OneTrackFile({0x00, 0x90, 0x3C, 0x40}));
    // A single track is not merged: the result is null and the stored list stays empty, so callers
    // have to check the pointer.
    EXPECT_EQ(file.CombinedTrack(), nullptr);
    EXPECT_FALSE(file.combinedTrack.has_value());
}

}  // namespace
}  // namespace starhop
