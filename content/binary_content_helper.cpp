/*
 * Maps MIDI event kinds and file formats to fixed text labels. The two event functions use the
 * enumerator's numeric value as an index into a constexpr table, while the format function chooses
 * by switch. A value outside the known range gets a fallback label instead of an error. The views
 * refer to string literals, so they stay valid for the whole run and callers never own them.
 */
#include "content/binary_content_helper.h"

#include <array>

namespace starhop {

std::string_view MidiChannelEventName(MidiChannelEvent kind) {
    // The position in the table is the enumerator's value, so value 1 gives "Note_On". An
    // enumerator added in the middle needs its text at the same place, or later labels shift.
    static constexpr std::array<std::string_view, 9> names{
        "None",       "Note_On", "Note_Off", "Note_Aftertouch", "Controller", "Program_Change", "Channel_Aftertouch",
        "Pitch_Bend", "Unknown"};
    const auto index = static_cast<std::size_t>(kind);
    // An index of 9 or more would read past the table, so it gets the same text as the last entry.
    return index < names.size() ? names[index] : "Unknown";
}

std::string_view MidiMetaEventName(MidiMetaEvent kind) {
    static constexpr std::array<std::string_view, 17> names{"None",
                                                            "Sequence_Number",
                                                            "Text_Event",
                                                            "Copyright_Notice",
                                                            "Sequence_Or_Track_Name",
                                                            "Instrument_Name",
                                                            "Lyric_Text",
                                                            "Marker_Text",
                                                            "Cue_Point",
                                                            "Midi_Channel_Prefix_Assignment",
                                                            "End_of_Track",
                                                            "Tempo",
                                                            "Smpte_Offset",
                                                            "Time_Signature",
                                                            "Key_Signature",
                                                            "Sequencer_Specific_Event",
                                                            "Unknown"};
    const auto index = static_cast<std::size_t>(kind);
    return index < names.size() ? names[index] : "Unknown";
}

std::string_view MidiFormatName(MidiFormat format) {
    switch (format) {
        case MidiFormat::SingleTrack: return "SingleTrack";
        case MidiFormat::MultiTrack: return "MultiTrack";
        case MidiFormat::MultiSong: return "MultiSong";
    }
    // Reached only by a value that matches none of the cases, such as a number cast to the enum.
    return "SingleTrack";
}

}  // namespace starhop
