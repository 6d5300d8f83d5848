#pragma once
// A Standard MIDI File read from memory: header, tracks with their events, tempo, programs and,
// once combined, one track with every event in time order.
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "content/binary_content_track.h"
#include "content/midi_load_error.h"

namespace starhop {

struct BinaryContentHeader {
    std::int32_t deltaTicksPerQuarterNote = 0;
    MidiFormat midiFormat = MidiFormat::SingleTrack;
    MidiTimeFormat timeFormat = MidiTimeFormat::TicksPerBeat;

    // Keeps the current format for values other than 0, 1 and 2.
    void setMidiFormat(std::int32_t format);
};

class BinaryContentFile {
public:
    // Parses the whole file; throws MidiLoadError carrying the first failure as its cause.
    explicit BinaryContentFile(std::span<const std::uint8_t> byteArray);

    // Events and the combined track point into this object: it moves, it does not copy.
    BinaryContentFile(const BinaryContentFile&) = delete;
    BinaryContentFile& operator=(const BinaryContentFile&) = delete;
    BinaryContentFile(BinaryContentFile&&) = default;
    BinaryContentFile& operator=(BinaryContentFile&&) = default;

    [[nodiscard]] std::uint32_t MicroSecondsPerQuarterNote() const { return MPQN; }
    // Also sets BPM (0 for a tempo of 0).
    void SetMicroSecondsPerQuarterNote(std::uint32_t value);

    [[nodiscard]] const BinaryContentHeader& MidiHeader() const { return mheader; }
    // Combines on first use; absent for a file of fewer than two tracks.
    [[nodiscard]] const BinaryContentCombinedTrack* CombinedTrack();
    // Does its work once per file; later calls change nothing.
    void CombineTracks();

    // Copies of the events of exactly these kinds, from the tracks in order, or from the
    // combined track when there is one and the original order is not asked for.
    [[nodiscard]] std::vector<BinaryContentEvent> getAllMidiEventsofType(MidiChannelEvent eventChannelType,
                                                                         MidiMetaEvent eventMetaType,
                                                                         bool isRequireOriginal) const;

    std::uint32_t BPM = 120;
    std::uint32_t MPQN = 500000;
    BinaryContentHeader mheader;
    std::vector<BinaryContentTrack> tracks;
    std::optional<BinaryContentCombinedTrack> combinedTrack;

private:
    std::vector<std::uint8_t> bytes_;  // the data of meta events, which their texts and byte arrays view
    // Every track's events, track after track, which the tracks' midiEvents view: one block, so
    // that a file of many tracks takes whole pages only once, not once per track.
    std::vector<BinaryContentEvent, LargeBlockAllocator<BinaryContentEvent>> events_;
    bool combined_ = false;
};

}  // namespace starhop
