#pragma once
// How a file object keeps its events: eight bytes each, every track's events one after the other,
// from which BinaryContentEvent values are made when they are asked for. A chart holds hundreds of
// thousands of three- or four-byte events; a full record for each made a first parse take many
// times the file's size. The combined track is kept as the track of each event in time order.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "content/binary_content_event.h"

namespace starhop {

struct PackedEvent {
    std::uint32_t deltaAndChannel = 0;  // delta ticks (at most 28 bits) << 4 | channel
    std::uint8_t kinds = 0;             // MidiChannelEvent in the low four bits, MidiMetaEvent in the high four
    std::uint8_t parameter1 = 0;
    std::uint8_t parameter2 = 0;
    std::uint8_t metaLength = 0;

    [[nodiscard]] std::uint32_t delta() const { return deltaAndChannel >> 4U; }
    [[nodiscard]] std::uint8_t channel() const { return static_cast<std::uint8_t>(deltaAndChannel & 0x0FU); }
    [[nodiscard]] MidiChannelEvent channelKind() const { return static_cast<MidiChannelEvent>(kinds & 0x0FU); }
    [[nodiscard]] MidiMetaEvent metaKind() const { return static_cast<MidiMetaEvent>(kinds >> 4U); }
};
static_assert(sizeof(PackedEvent) == 8, "an event takes eight bytes");

class ContentEventStore {
public:
    // Every this many events of a track the absolute tick is kept, so that any event's tick is a
    // short sum away.
    static constexpr std::size_t kTickStride = 16;

    struct TrackRange {
        std::size_t first = 0;      // index of the track's first event in `events`
        std::size_t count = 0;      // its events
        std::size_t firstTick = 0;  // index of its first kept tick in `blockTicks`
    };
    // The data a meta event stores, inside `bytes`; sorted by event.
    struct KeptData {
        std::size_t event = 0;
        std::size_t offset = 0;
        std::uint8_t size = 0;
    };

    std::vector<PackedEvent> events;
    std::vector<std::uint64_t> blockTicks;  // per track, the tick of its events 0, 16, 32, ...
    std::vector<TrackRange> tracks;
    std::vector<KeptData> kept;
    std::vector<std::uint8_t> bytes;
    // Once combined: the track of each event of the combined track, in its order.
    std::vector<std::uint16_t> order;
    bool combined = false;

    [[nodiscard]] const PackedEvent& At(std::size_t track, std::size_t index) const {
        return events[tracks[track].first + index];
    }
    // Ticks from the start of the track to its event `index`, that event's delta included.
    [[nodiscard]] std::uint64_t TickOf(std::size_t track, std::size_t index) const;
    // The event at `global` in `events`, with the given tick and delta within the combined track.
    [[nodiscard]] BinaryContentEvent Make(std::size_t global, std::uint64_t tick, std::uint32_t sampleTime) const {
        const PackedEvent& packed = events[global];
        BinaryContentEvent event;
        event.sampleTime = sampleTime;
        event.deltaTime = packed.delta();
        event.deltaTimeFromStart = tick;
        event.midiMetaEvent = packed.metaKind();
        event.midiChannelEvent = packed.channelKind();
        event.parameter1 = packed.parameter1;
        event.parameter2 = packed.parameter2;
        event.metaLength = packed.metaLength;
        if (event.midiMetaEvent == MidiMetaEvent::None) {
            event.channel = packed.channel();
        } else {
            AddKeptData(global, event);
        }
        return event;
    }
    // The first meta event of that kind, over the tracks in track order: its track and index.
    [[nodiscard]] std::optional<std::pair<std::size_t, std::size_t>> FirstOfKind(MidiMetaEvent kind) const;
    // The event as its track shows it: its sampleTime is the delta within the combined track once
    // the file is combined, as read before.
    [[nodiscard]] BinaryContentEvent OfTrack(std::size_t track, std::size_t index, std::uint64_t tick) const;

private:
    void AddKeptData(std::size_t global, BinaryContentEvent& event) const;
    // The delta to the event that comes before it in the combined track.
    [[nodiscard]] std::uint32_t CombinedDelta(std::size_t track, std::size_t index, std::uint64_t tick) const;
    // How many events of `track` have a tick below `tick` (or at most `tick`, when `inclusive`),
    // and the tick of the last of them.
    [[nodiscard]] std::pair<std::size_t, std::uint64_t> CountBefore(std::size_t track, std::uint64_t tick,
                                                                    bool inclusive) const;
};

}  // namespace starhop
