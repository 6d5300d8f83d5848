#pragma once
// One event of a Standard MIDI File track.
#include <array>
#include <cstdint>
#include <span>
#include <string_view>
#include <variant>

#include "content/binary_content_helper.h"

namespace starhop {

// Texts and byte arrays view the bytes of the file object that read them; they are valid while
// that file object lives.
using ContentParameter =
    std::variant<std::monostate, std::uint8_t, std::uint32_t, double, std::string_view, std::span<const std::uint8_t>>;

struct BinaryContentEvent {
    // Delta in ticks; after combining, the delta within the combined track.
    std::uint32_t sampleTime = 0;
    // Delta in ticks as read.
    std::uint32_t deltaTime = 0;
    // Ticks from the start of its own track, this event's delta included.
    std::uint64_t deltaTimeFromStart = 0;
    MidiMetaEvent midiMetaEvent = MidiMetaEvent::None;
    MidiChannelEvent midiChannelEvent = MidiChannelEvent::None;
    std::uint8_t parameter1 = 0;
    std::uint8_t parameter2 = 0;
    std::uint8_t channel = 0;
    // A meta event's stated length, and the data bytes it stores, inside the file's bytes.
    std::uint8_t metaLength = 0;
    std::uint8_t metaDataSize = 0;
    const std::uint8_t* metaData = nullptr;

    // System-exclusive events count as channel events too: only meta events are not.
    [[nodiscard]] bool isChannelEvent() const { return midiMetaEvent == MidiMetaEvent::None; }

    // The five event values by kind: [0] channel, [1] first and [2] second data byte of note
    // and controller events; the text, tempo or data bytes of meta events. Built from the fields
    // above on demand, so that an event stays small: charts hold hundreds of thousands.
    [[nodiscard]] std::array<ContentParameter, 5> Parameters() const;

    friend bool operator==(const BinaryContentEvent&, const BinaryContentEvent&) = default;
};

}  // namespace starhop
