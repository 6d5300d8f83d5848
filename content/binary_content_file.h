#pragma once
// A Standard MIDI File read from memory: header, tracks with their events, tempo, programs and,
// once combined, one track with every event in time order.
#include <cstdint>
#include <memory>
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

    // The tracks' and the combined track's events view this object's store: it moves, it does
    // not copy.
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

    // The events of exactly these kinds, from the tracks in order, or from the combined track
    // when there is one and the original order is not asked for.
    [[nodiscard]] std::vector<BinaryContentEvent> getAllMidiEventsofType(MidiChannelEvent eventChannelType,
                                                                         MidiMetaEvent eventMetaType,
                                                                         bool isRequireOriginal) const;

    // The first meta event of that kind over the tracks in track order (never the combined
    // track's order), as its track shows it.
    [[nodiscard]] std::optional<BinaryContentEvent> FirstMetaEvent(MidiMetaEvent kind) const;

    // Walks the combined track, or the only track of a one-track file, without making events:
    // visit(const PackedEvent&, std::uint64_t tickFromTrackStart) for each. What note generation
    // reads of a chart, at a fraction of the views' cost.
    template <class Visit>
    void VisitInTimeOrder(Visit&& visit) const;

    std::uint32_t BPM = 120;
    std::uint32_t MPQN = 500000;
    BinaryContentHeader mheader;
    std::vector<BinaryContentTrack> tracks;
    std::optional<BinaryContentCombinedTrack> combinedTrack;

private:
    // Every track's events and the data of meta events, which texts and byte arrays view; on the
    // heap, so that views stay valid when the file object moves.
    std::unique_ptr<ContentEventStore> store_ = std::make_unique<ContentEventStore>();
};

template <class Visit>
void BinaryContentFile::VisitInTimeOrder(Visit&& visit) const {
    const ContentEventStore& store = *store_;
    const PackedEvent* events = store.events.data();
    if (!store.combined) {
        if (store.tracks.empty()) return;
        const ContentEventStore::TrackRange& only = store.tracks.front();
        std::uint64_t tick = 0;
        for (std::size_t i = only.first; i < only.first + only.count; ++i) {
            tick += events[i].delta();
            visit(events[i], tick);
        }
        return;
    }
    struct Cursor {
        std::size_t next;
        std::uint64_t tick;
    };
    std::vector<Cursor> cursors;
    cursors.reserve(store.tracks.size());
    for (const ContentEventStore::TrackRange& range : store.tracks) cursors.push_back({range.first, 0});
    for (const std::uint16_t track : store.order) {
        Cursor& cursor = cursors[track];
        const PackedEvent& event = events[cursor.next++];
        cursor.tick += event.delta();
        visit(event, cursor.tick);
    }
}

}  // namespace starhop
