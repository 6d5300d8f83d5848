/*
 * Builds Standard MIDI Files in memory. Track writers append events to a growing byte vector, and
 * MidiWriter::Bytes wraps each track in a chunk whose length is taken from those bytes at that
 * moment. Whole charts go in as absolute ticks through WriteChartNotes, which turns them into the
 * deltas the format stores and closes the track, so names, tempo and other setup events must be
 * appended before it.
 */
#include "content/midi_writer.h"

#include <algorithm>
#include <stdexcept>
#include <string>
#include <tuple>

namespace starhop {
namespace {

// Emits the lowest `bytes` bytes of value, highest first: 480 in two bytes gives 01 E0. Anything
// above that width is dropped, and bytes may be at most 4.
void PutBigEndian(std::vector<std::uint8_t>& out, std::uint32_t value, int bytes) {
    for (int i = bytes - 1; i >= 0; --i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

}  // namespace

// Variable-length quantity: seven bits per byte, high group first, the top bit set on all but the
// last. 480 splits into 0x60 and 3 and is written as 83 60. The 28-bit limit is what keeps the
// groups within the four-element array.
void MidiTrackWriter::Delta(std::uint32_t delta) {
    if (delta >= (1u << 28))
        throw std::invalid_argument("MIDI delta time " + std::to_string(delta) + " exceeds 28 bits");
    std::uint8_t groups[4];
    int count = 0;
    // Runs at least once, so a delta of 0 still yields its one required byte.
    do {
        groups[count++] = static_cast<std::uint8_t>(delta & 0x7F);
        delta >>= 7;
    } while (delta != 0);
    while (count > 1) bytes_.push_back(static_cast<std::uint8_t>(groups[--count] | 0x80));
    bytes_.push_back(groups[0]);
}

MidiTrackWriter& MidiTrackWriter::Event(std::uint32_t delta, std::initializer_list<std::uint8_t> bytes) {
    Delta(delta);
    bytes_.insert(bytes_.end(), bytes.begin(), bytes.end());
    return *this;
}

// Only the channel is masked; note and velocity go out as given and must stay below 0x80, or a
// reader would take them for status bytes.
MidiTrackWriter& MidiTrackWriter::NoteOn(std::uint32_t delta, std::uint8_t channel, std::uint8_t note,
                                         std::uint8_t velocity) {
    return Event(delta, {static_cast<std::uint8_t>(0x90 | (channel & 0x0F)), note, velocity});
}

MidiTrackWriter& MidiTrackWriter::NoteOff(std::uint32_t delta, std::uint8_t channel, std::uint8_t note) {
    return Event(delta, {static_cast<std::uint8_t>(0x80 | (channel & 0x0F)), note, 64});
}

// The payload is three bytes, so the value must fit 24 bits: 500000 becomes 07 A1 20.
MidiTrackWriter& MidiTrackWriter::Tempo(std::uint32_t delta, std::uint32_t microSecondsPerQuarterNote) {
    return Event(delta, {0xFF, 0x51, 0x03, static_cast<std::uint8_t>(microSecondsPerQuarterNote >> 16),
                         static_cast<std::uint8_t>(microSecondsPerQuarterNote >> 8),
                         static_cast<std::uint8_t>(microSecondsPerQuarterNote)});
}

MidiTrackWriter& MidiTrackWriter::Meta(std::uint32_t delta, std::uint8_t type, std::string_view text) {
    if (text.size() > 0xFF) throw std::invalid_argument("meta text longer than 255 bytes");
    Event(delta, {0xFF, type, static_cast<std::uint8_t>(text.size())});
    bytes_.insert(bytes_.end(), text.begin(), text.end());
    return *this;
}

MidiTrackWriter& MidiTrackWriter::EndOfTrack(std::uint32_t delta) { return Event(delta, {0xFF, 0x2F, 0x00}); }

MidiTrackWriter& MidiTrackWriter::Raw(std::span<const std::uint8_t> bytes) {
    bytes_.insert(bytes_.end(), bytes.begin(), bytes.end());
    return *this;
}

void WriteChartNotes(MidiTrackWriter& track, std::vector<ChartNote> notes) {
    struct Edge {
        std::uint64_t tick;
        bool on;
        std::uint8_t note;
        std::uint8_t channel;
    };
    // Each note becomes two independent edges, so notes may arrive in any order and overlap
    // freely.
    std::vector<Edge> edges;
    edges.reserve(notes.size() * 2);
    for (const ChartNote& n : notes) {
        edges.push_back({n.tick, true, n.note, n.channel});
        edges.push_back({n.tick + n.length, false, n.note, n.channel});
    }
    // false sorts before true, which puts offs first. When a note ends at tick 480 and the same
    // pitch restarts there, the off must close the old note; ContentNoteGenerator pairs an off
    // with the latest on and would otherwise pick the new one. For the same reason a length should
    // be at least 1.
    std::stable_sort(edges.begin(), edges.end(),
                     [](const Edge& a, const Edge& b) { return std::tie(a.tick, a.on) < std::tie(b.tick, b.on); });
    // Ticks count from the last event already in the track, so earlier events with non-zero deltas
    // shift the whole chart.
    std::uint64_t now = 0;
    for (const Edge& e : edges) {
        const auto delta = static_cast<std::uint32_t>(e.tick - now);
        now = e.tick;
        if (e.on) {
            track.NoteOn(delta, e.channel, e.note);
        } else {
            track.NoteOff(delta, e.channel, e.note);
        }
    }
    track.EndOfTrack();
}

std::vector<std::uint8_t> MidiWriter::Bytes() const {
    std::vector<std::uint8_t> out{'M', 'T', 'h', 'd'};
    // The header body is always 6 bytes: format, track count and division, two bytes each.
    PutBigEndian(out, 6, 4);
    PutBigEndian(out, static_cast<std::uint16_t>(format_), 2);
    PutBigEndian(out, static_cast<std::uint32_t>(tracks_.size()), 2);
    PutBigEndian(out, division_, 2);
    for (const MidiTrackWriter& track : tracks_) {
        out.insert(out.end(), {'M', 'T', 'r', 'k'});
        PutBigEndian(out, static_cast<std::uint32_t>(track.Bytes().size()), 4);
        out.insert(out.end(), track.Bytes().begin(), track.Bytes().end());
    }
    return out;
}

std::vector<std::uint8_t> WriteSampleMidi() {
    constexpr std::uint64_t kBeat = 480;
    constexpr int kBars = 16;
    struct Band {
        std::uint8_t lowest;
        std::uint8_t highest;
        std::uint64_t step;  // ticks between notes
    };
    // SuperEasy, Easy and Normal on the first track; Advanced and SuperHard on the second.
    constexpr Band kFirst[] = {{60, 64, 2 * kBeat}, {72, 76, kBeat}, {84, 88, kBeat / 2}};
    // No note number appears in both tracks: the generator matches ons and offs by number alone,
    // ignoring the channel.
    constexpr Band kSecond[] = {{96, 102, kBeat / 2}, {120, 124, kBeat / 4}};
    const auto chart = [&](std::span<const Band> bands, std::uint8_t channel) {
        std::vector<ChartNote> notes;
        for (const Band& band : bands) {
            std::uint8_t note = band.lowest;
            int count = 0;
            for (std::uint64_t tick = kBeat; tick < kBeat * 4 * kBars; tick += band.step, ++count) {
                // Every fourth note is held for two beats; the others are short.
                const bool held = count % 4 == 3;
                // 60 ticks is under kShortNoteTicks (86) and charts as a short note; 960 is over
                // it and charts as a held one.
                notes.push_back({tick, held ? 2 * kBeat : 60, note, channel});
                // Added on top of the band's step, so the next note starts one step after the held
                // one ends. In the first band the note at 3360 lasts until 4320 and the next
                // begins at 5280.
                if (held) tick += 2 * kBeat;
                note = note == band.highest ? band.lowest : static_cast<std::uint8_t>(note + 1);
            }
        }
        return notes;
    };
    MidiWriter writer(1, kBeat);
    MidiTrackWriter& first = writer.AddTrack();
    // All setup events use delta 0, so the chart's ticks count from the start of the song. At this
    // tempo a beat lasts half a second.
    first.Meta(0, 0x03, "Starhop sample lead").Tempo(0, 500000).Event(0, {0xFF, 0x58, 0x04, 4, 2, 24, 8});
    first.Event(0, {0xC0, 5});
    std::vector<ChartNote> firstNotes = chart(kFirst, 0);
    // Notes outside every band land in the Easy chart.
    firstNotes.push_back({kBeat * 8, 60, 70, 0});
    firstNotes.push_back({kBeat * 24, 960, 110, 0});
    WriteChartNotes(first, std::move(firstNotes));
    // AddTrack may reallocate the track vector and leave `first` dangling, so the first track has
    // to be finished before this call.
    MidiTrackWriter& second = writer.AddTrack();
    second.Meta(0, 0x03, "Starhop sample drums").Event(0, {0xC9, 0});
    WriteChartNotes(second, chart(kSecond, 9));
    return writer.Bytes();
}

}  // namespace starhop
