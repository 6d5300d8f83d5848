/*
 * Turns the compact fields of one MIDI event into typed values on demand. The meta kind is looked
 * at first, and only MidiMetaEvent::None goes on to the channel switch. Slots that a kind does not
 * use stay std::monostate.
 */
#include "content/binary_content_event.h"

namespace starhop {

std::array<ContentParameter, 5> BinaryContentEvent::Parameters() const {
    std::array<ContentParameter, 5> values{};
    // A null metaData gives an empty span whatever metaDataSize says, so the cases below need no
    // null check of their own.
    const std::span<const std::uint8_t> data(metaData, metaData != nullptr ? metaDataSize : 0u);
    const std::string_view text(reinterpret_cast<const char*>(data.data()), data.size());
    switch (midiMetaEvent) {
        case MidiMetaEvent::None: break;
        case MidiMetaEvent::Text_Event:
        case MidiMetaEvent::Copyright_Notice:
        case MidiMetaEvent::Sequence_Or_Track_Name:
            values[0] = metaLength;
            values[1] = text;
            return values;
        case MidiMetaEvent::Instrument_Name:
        case MidiMetaEvent::Lyric_Text:
        case MidiMetaEvent::Marker_Text:
        case MidiMetaEvent::Cue_Point: values[0] = text; return values;
        case MidiMetaEvent::Midi_Channel_Prefix_Assignment:
            values[0] = metaLength;
            if (!data.empty()) values[1] = data[0];
            return values;
        case MidiMetaEvent::Tempo:
            values[4] = metaLength;
            // The bytes are big-endian microseconds per quarter note: 07 A1 20 gives 500000. With
            // any other stored size slot 0 stays empty.
            if (data.size() == 3) values[0] = static_cast<std::uint32_t>(data[0] << 16 | data[1] << 8 | data[2]);
            return values;
        case MidiMetaEvent::Smpte_Offset:
        case MidiMetaEvent::Time_Signature:
        case MidiMetaEvent::Key_Signature:
            // One byte goes to each slot, so slot 4 stays empty for these kinds.
            for (std::size_t i = 0; i < data.size() && i < 4; ++i) values[i] = data[i];
            return values;
        case MidiMetaEvent::Sequencer_Specific_Event:
            values[4] = metaLength;
            values[0] = data;
            return values;
        default: return values;
    }
    switch (midiChannelEvent) {
        case MidiChannelEvent::Note_On:
        case MidiChannelEvent::Note_Off:
        case MidiChannelEvent::Controller:
            values[0] = channel;
            values[1] = parameter1;
            values[2] = parameter2;
            break;
        case MidiChannelEvent::Note_Aftertouch:
        case MidiChannelEvent::Channel_Aftertouch: values[0] = channel; break;
        case MidiChannelEvent::Program_Change:
            values[0] = channel;
            values[1] = parameter1;
            break;
        case MidiChannelEvent::Pitch_Bend:
            values[0] = channel;
            // Joins two 7-bit halves, parameter2 being the high one, and scales them around the
            // centre: 0 and 64 give 8192, hence 0.0, while 0 and 0 give -1.0.
            values[1] = (static_cast<double>(parameter2 * 128 + parameter1) - 8192.0) / 8192.0;
            break;
        default: break;  // system-exclusive events store nothing
    }
    return values;
}

}  // namespace starhop
