#include "content/content_note_generator.h"

#include <algorithm>

#include "content/binary_content_file.h"
#include "engine/log.h"

namespace starhop {

Difficulty ContentNoteGenerator::GetSuitableDifficulty(std::uint8_t note) {
    for (std::size_t i = 0; i < lowestNotes.size(); ++i) {
        if (lowestNotes[i] <= note && note <= highestNotes[i]) return static_cast<Difficulty>(i);
    }
    return Difficulty::Easy;
}

void ContentNoteGenerator::GenerateNotes(std::span<const std::uint8_t> source, Difficulty difficulty,
                                         const ProgressCallback& OnProgress, const CompleteCallback& OnComplete,
                                         const ErrorCallback& OnError) {
    if (source.empty()) {
        engine::LogWarning("Trying to parse note data from empty MIDI content, stopping progress...");
        if (OnError) OnError("MIDI file is empty");
        return;
    }
    BinaryContentFile file(source);

    if (const auto tempo = file.FirstMetaEvent(MidiMetaEvent::Tempo)) {
        file.SetMicroSecondsPerQuarterNote(std::get<std::uint32_t>(tempo->Parameters()[0]));
    }
    const std::int32_t ticksPerQuarterNote = file.MidiHeader().deltaTicksPerQuarterNote;
    if (ticksPerQuarterNote == 0) {
        // Every time would come out infinite or not a number.
        if (OnError) OnError("MIDI file has 0 ticks per quarter note");
        return;
    }
    const float secondsPerTick =
        static_cast<float>(file.MicroSecondsPerQuarterNote()) / 1000000.0f / static_cast<float>(ticksPerQuarterNote);

    // Per note number, the ticks of the note-ons still waiting for their note-off, most recent last.
    std::array<std::vector<std::uint64_t>, 256> pending;
    // Every note pops a note-on, and note-ons are among the 0x90 events a track counts: an
    // upper bound from the bytes read, so the list is written once instead of regrown.
    std::size_t noteOns = 0;
    for (const BinaryContentTrack& track : file.tracks) noteOns += track.notesPlayed;
    std::vector<NoteData> notes;
    notes.reserve(noteOns);
    // The combined track, or the only track of a one-track file.
    (void)file.CombinedTrack();
    file.VisitInTimeOrder([&](const PackedEvent& event, std::uint64_t tick) {
        const MidiChannelEvent kind = event.channelKind();
        if (event.metaKind() != MidiMetaEvent::None) return;
        if (kind == MidiChannelEvent::Note_On) {
            pending[event.parameter1].push_back(tick);
            return;
        }
        if (kind != MidiChannelEvent::Note_Off) return;
        auto& stack = pending[event.parameter1];
        if (stack.empty()) return;  // a note-off that closes nothing
        const std::uint64_t on = stack.back();
        stack.pop_back();
        const std::uint8_t note = event.parameter1;
        if (GetSuitableDifficulty(note) != difficulty) return;
        const std::uint64_t held = tick - on;
        NoteData data;
        data.timeAppear = secondsPerTick * static_cast<float>(on);
        data.nodeID = note;
        data.duration = held > kShortNoteTicks ? secondsPerTick * static_cast<float>(held) : 0.0f;
        data.stringIndex = note % 12;
        data.noteOrder = static_cast<std::int32_t>(notes.size());
        data.type = data.duration > 0.0f ? NoteDataType::Multi : NoteDataType::Single;
        notes.push_back(data);
    });
    if (OnProgress) OnProgress(1.0f, notes);
    if (OnComplete) OnComplete(notes);
}

}  // namespace starhop
