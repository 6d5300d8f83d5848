#pragma once
// Writes Standard MIDI Files: the sample content, test fixtures and benchmark inputs.
#include <cstdint>
#include <initializer_list>
#include <span>
#include <string_view>
#include <vector>

namespace starhop {

class MidiTrackWriter {
public:
    // A delta time and the event bytes after it, exactly as given (running status included).
    MidiTrackWriter& Event(std::uint32_t delta, std::initializer_list<std::uint8_t> bytes);
    MidiTrackWriter& NoteOn(std::uint32_t delta, std::uint8_t channel, std::uint8_t note, std::uint8_t velocity = 100);
    MidiTrackWriter& NoteOff(std::uint32_t delta, std::uint8_t channel, std::uint8_t note);
    MidiTrackWriter& Tempo(std::uint32_t delta, std::uint32_t microSecondsPerQuarterNote);
    MidiTrackWriter& Meta(std::uint32_t delta, std::uint8_t type, std::string_view text);
    MidiTrackWriter& EndOfTrack(std::uint32_t delta = 0);
    // Bytes with no delta in front, for malformed input.
    MidiTrackWriter& Raw(std::span<const std::uint8_t> bytes);

    [[nodiscard]] const std::vector<std::uint8_t>& Bytes() const { return bytes_; }

private:
    void Delta(std::uint32_t delta);
    std::vector<std::uint8_t> bytes_;
};

// A note by absolute ticks, for writing whole charts.
struct ChartNote {
    std::uint64_t tick = 0;
    std::uint64_t length = 0;
    std::uint8_t note = 0;
    std::uint8_t channel = 0;
};

// Writes the notes' on and off events in tick order (at the same tick, offs first) and ends
// the track.
void WriteChartNotes(MidiTrackWriter& track, std::vector<ChartNote> notes);

class MidiWriter {
public:
    MidiWriter(std::int16_t format, std::uint16_t division) : format_(format), division_(division) {}

    MidiTrackWriter& AddTrack() { return tracks_.emplace_back(); }
    [[nodiscard]] std::vector<std::uint8_t> Bytes() const;

private:
    std::int16_t format_;
    std::uint16_t division_;
    std::vector<MidiTrackWriter> tracks_;
};

// Our own sample chart: two tracks, 120 beats per minute, 480 ticks per quarter note, short and
// long notes in all five difficulty bands and a few notes outside them.
[[nodiscard]] std::vector<std::uint8_t> WriteSampleMidi();

}  // namespace starhop
