#include "content/content_event_store.h"

#include <algorithm>

namespace starhop {

std::uint64_t ContentEventStore::TickOf(std::size_t track, std::size_t index) const {
    const TrackRange& range = tracks[track];
    const std::size_t block = index / kTickStride;
    std::uint64_t tick = blockTicks[range.firstTick + block];
    for (std::size_t i = block * kTickStride + 1; i <= index; ++i) tick += events[range.first + i].delta();
    return tick;
}

void ContentEventStore::AddKeptData(std::size_t global, BinaryContentEvent& event) const {
    const auto found = std::lower_bound(kept.begin(), kept.end(), global,
                                        [](const KeptData& data, std::size_t at) { return data.event < at; });
    if (found != kept.end() && found->event == global) {
        event.metaData = bytes.data() + found->offset;
        event.metaDataSize = found->size;
    }
}

std::optional<std::pair<std::size_t, std::size_t>> ContentEventStore::FirstOfKind(MidiMetaEvent kind) const {
    std::optional<std::size_t> found;
    // Meta events that store data are listed apart, in file order: a short walk for those.
    for (const KeptData& data : kept) {
        if (events[data.event].metaKind() == kind) {
            found = data.event;
            break;
        }
    }
    if (!found) {
        for (std::size_t i = 0; i < events.size(); ++i) {
            if (events[i].metaKind() == kind) {
                found = i;
                break;
            }
        }
    }
    if (!found) return std::nullopt;
    const auto track = std::partition_point(
        tracks.begin(), tracks.end(), [&](const TrackRange& range) { return range.first + range.count <= *found; });
    const auto trackIndex = static_cast<std::size_t>(track - tracks.begin());
    return std::pair{trackIndex, *found - track->first};
}

BinaryContentEvent ContentEventStore::OfTrack(std::size_t track, std::size_t index, std::uint64_t tick) const {
    const std::uint32_t delta = At(track, index).delta();
    return Make(tracks[track].first + index, tick, combined ? CombinedDelta(track, index, tick) : delta);
}

std::pair<std::size_t, std::uint64_t> ContentEventStore::CountBefore(std::size_t track, std::uint64_t tick,
                                                                     bool inclusive) const {
    const TrackRange& range = tracks[track];
    const auto below = [&](std::uint64_t t) { return inclusive ? t <= tick : t < tick; };
    // The blocks whose first event is below the tick, then the events of the last of them.
    const auto ticksBegin = blockTicks.begin() + static_cast<std::ptrdiff_t>(range.firstTick);
    const std::size_t blocks = (range.count + kTickStride - 1) / kTickStride;
    const auto blocksBelow = static_cast<std::size_t>(
        std::partition_point(ticksBegin, ticksBegin + static_cast<std::ptrdiff_t>(blocks), below) - ticksBegin);
    if (blocksBelow == 0) return {0, 0};
    std::size_t index = (blocksBelow - 1) * kTickStride;
    std::uint64_t last = blockTicks[range.firstTick + blocksBelow - 1];
    while (index + 1 < range.count) {
        const std::uint64_t next = last + events[range.first + index + 1].delta();
        if (!below(next)) break;
        last = next;
        ++index;
    }
    return {index + 1, last};
}

std::uint32_t ContentEventStore::CombinedDelta(std::size_t track, std::size_t index, std::uint64_t tick) const {
    const std::uint32_t delta = At(track, index).delta();
    // Events at one tick follow each other: the same track's earlier ones, then higher tracks'.
    if (delta == 0) return 0;
    // Before it in the combined track: every event of a lower track up to its tick, every event
    // of a higher track below it, and its own track's previous event (at tick - delta).
    std::uint64_t previous = tick - delta;
    for (std::size_t other = 0; other < tracks.size(); ++other) {
        if (other == track) continue;
        const auto [count, last] = CountBefore(other, tick, other < track);
        if (count == 0) continue;
        if (last == tick) return 0;
        previous = std::max(previous, last);
    }
    // Consecutive combined ticks differ by at most the event's own delta, which fits 28 bits.
    return static_cast<std::uint32_t>(tick - previous);
}

}  // namespace starhop
