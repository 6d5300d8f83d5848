/*
 * Gives parsed events small codes of their own, which the event store packs two to a byte, and
 * declares lookups from codes to text.
 */
#pragma once
// The kinds of events, formats and time formats a Standard MIDI File reader tells apart.
#include <cstdint>
#include <string_view>

namespace starhop {

// Stored in the low four bits of PackedEvent::kinds, so a value above 15 would spill into the meta
// kind.
enum class MidiChannelEvent : std::int32_t {
    None = 0,
    Note_On = 1,
    Note_Off = 2,
    Note_Aftertouch = 3,
    Controller = 4,
    Program_Change = 5,
    Channel_Aftertouch = 6,
    Pitch_Bend = 7,
    Unknown = 8,
};

enum class MidiMetaEvent : std::int32_t {
    // Marks a channel event: ContentEventStore::Make fills in the channel for this value and looks
    // up kept data for the others.
    None = 0,
    Sequence_Number = 1,
    Text_Event = 2,
    Copyright_Notice = 3,
    Sequence_Or_Track_Name = 4,
    Instrument_Name = 5,
    Lyric_Text = 6,
    Marker_Text = 7,
    Cue_Point = 8,
    Midi_Channel_Prefix_Assignment = 9,
    End_of_Track = 10,
    Tempo = 11,
    Smpte_Offset = 12,
    Time_Signature = 13,
    Key_Signature = 14,
    Sequencer_Specific_Event = 15,
    Unknown = 16,
};

enum class MidiFormat : std::int32_t { SingleTrack = 0, MultiTrack = 1, MultiSong = 2 };

enum class MidiTimeFormat : std::int32_t { TicksPerBeat = 0, FamesPerSecond = 1 };

[[nodiscard]] std::string_view MidiChannelEventName(MidiChannelEvent kind);
[[nodiscard]] std::string_view MidiMetaEventName(MidiMetaEvent kind);
[[nodiscard]] std::string_view MidiFormatName(MidiFormat format);

}  // namespace starhop
