// Plain bytes through the MIDI reader, combining and note generation.
#include <cstddef>
#include <cstdint>
#include <span>

#include "content/binary_content_file.h"
#include "content/content_note_generator.h"
#include "engine/log.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool quiet = (engine::SetLogToStderr(false), true);
    (void)quiet;
    const std::span<const std::uint8_t> bytes(data, size);
    try {
        starhop::BinaryContentFile file(bytes);
        (void)file.CombinedTrack();
        (void)file.getAllMidiEventsofType(starhop::MidiChannelEvent::Note_On, starhop::MidiMetaEvent::None, false);
        // Tracks read after combining work out each event's place in the combined track.
        (void)file.getAllMidiEventsofType(starhop::MidiChannelEvent::Note_Off, starhop::MidiMetaEvent::None, true);
        (void)file.FirstMetaEvent(starhop::MidiMetaEvent::Tempo);
    } catch (const starhop::MidiLoadError&) {}
    try {
        starhop::ContentNoteGenerator generator;
        const auto difficulty = static_cast<starhop::Difficulty>(size % 5);
        generator.GenerateNotes(bytes, difficulty, nullptr, nullptr, nullptr);
    } catch (const starhop::MidiLoadError&) {}
    return 0;
}
