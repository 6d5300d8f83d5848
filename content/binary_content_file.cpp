#include "content/binary_content_file.h"

#include <algorithm>
#include <bit>
#include <bitset>
#include <string>

#include <sys/mman.h>

namespace starhop {
namespace {

// Index: ByteReader (bounds-checked reads) · ParseHeader · TrackParser (events of one chunk)
//        · combining.

[[noreturn]] void Fail(std::string cause, std::string where) {
    throw MidiLoadError(std::move(cause), std::move(where));
}

// Counts tracks from 1 but bytes from 0: index 0 and offset 12 give "track 1, byte 12 of the
// chunk".
std::string TrackPlace(std::size_t track, std::size_t offset) {
    return "track " + std::to_string(track + 1) + ", byte " + std::to_string(offset) + " of the chunk";
}

// A program list holding each value once, in first-seen order, with a constant-time check.
class ProgramList {
public:
    explicit ProgramList(std::vector<std::uint8_t>& list) : list_(list) {
        // Values already in the list count as seen, so a track's starting 0 is not added again by
        // a program change to 0.
        for (std::uint8_t value : list_) seen_.set(value);
    }
    void Add(std::uint8_t value) {
        if (seen_.test(value)) return;
        seen_.set(value);
        list_.push_back(value);
    }

private:
    std::vector<std::uint8_t>& list_;
    // One bit for each value a byte can take, so no index is out of range.
    std::bitset<256> seen_;
};

// Every read is checked: no input reads outside the buffer it was given.
class ByteReader {
public:
    explicit ByteReader(std::span<const std::uint8_t> data) : data_(data) {}

    [[nodiscard]] std::size_t size() const { return data_.size(); }
    // Subtracts instead of adding position and count, because a sum could wrap round and pass. The
    // first test keeps the subtraction from going below zero. With 10 bytes, position 8 and count
    // 3 fail, as 3 is more than the 2 left.
    [[nodiscard]] bool Has(std::size_t position, std::size_t count) const {
        return position <= data_.size() && count <= data_.size() - position;
    }
    // Needs a range that Has has accepted, and a count of at most 4 to fit the result. Bytes 01 E0
    // give 1 * 256 + 224 = 480.
    [[nodiscard]] std::uint32_t BigEndian(std::size_t position, std::size_t count) const {
        std::uint32_t value = 0;
        for (std::size_t i = 0; i < count; ++i) value = (value << 8) | data_[position + i];
        return value;
    }
    // The view shares the input's bytes and copies nothing; the range must have passed Has.
    [[nodiscard]] std::span<const std::uint8_t> Slice(std::size_t position, std::size_t count) const {
        return data_.subspan(position, count);
    }

private:
    std::span<const std::uint8_t> data_;
};

class TrackParser {
public:
    TrackParser(std::span<const std::uint8_t> chunk, std::size_t trackIndex, BinaryContentTrack& track,
                ContentEventStore& store)
        : data_(chunk),
          trackIndex_(trackIndex),
          track_(track),
          store_(store),
          programs_(StartList(track.programs)),
          drumPrograms_(StartList(track.drumPrograms)) {}

    // Appends the chunk's events to the store; returns how many.
    std::size_t Parse() {
        first_ = store_.events.size();
        std::size_t position = 0;
        while (position < data_.size()) position = ParseEvent(position);
        return store_.events.size() - first_;
    }

private:
    // Throws instead of reading beyond the chunk, so ParseEvent and ParseMeta can look ahead by
    // fixed offsets without testing sizes first.
    [[nodiscard]] std::uint8_t At(std::size_t position) const {
        if (position >= data_.size()) {
            Fail("Read past the end of the track", TrackPlace(trackIndex_, position));
        }
        return data_[position];
    }

    // The range counterpart of At. A failure names the end of the chunk as the place, since that
    // is where the data ran out.
    [[nodiscard]] std::span<const std::uint8_t> Bytes(std::size_t position, std::size_t count) const {
        if (position > data_.size() || count > data_.size() - position) {
            Fail("Read past the end of the track", TrackPlace(trackIndex_, data_.size()));
        }
        return data_.subspan(position, count);
    }

    // Reads a variable-length number, seven bits a byte with the high part first; the top bit is
    // set on each byte but the last. Bytes 81 48 give 1 * 128 + 72 = 200. On return position is
    // just past the number.
    [[nodiscard]] std::uint32_t ReadDelta(std::size_t& position) const {
        std::uint32_t value = 0;
        for (int i = 0;; ++i) {
            const std::uint8_t b = At(position);
            value = value * 128 + (b & 0x7Fu);
            ++position;
            if (b < 0x80) return value;
            // A fourth byte with its top bit still set is refused. This caps a delta at
            // 0x0FFFFFFF, which CombineTracks relies on when it narrows a tick difference to 32
            // bits.
            if (i == 3) Fail("Invalid Var Int", TrackPlace(trackIndex_, position - 1));
        }
    }

    // Every track's program lists start as [0].
    static std::vector<std::uint8_t>& StartList(std::vector<std::uint8_t>& list) {
        list.assign(1, 0);
        return list;
    }

    static std::uint8_t Kinds(MidiChannelEvent channelKind, MidiMetaEvent metaKind) {
        return static_cast<std::uint8_t>(static_cast<unsigned>(channelKind) | static_cast<unsigned>(metaKind) << 4U);
    }

    std::size_t ParseEvent(std::size_t position) {
        const std::size_t start = position;
        const std::uint32_t delta = ReadDelta(position);  // at most 28 bits
        ticks_ += delta;
        if ((store_.events.size() - first_) % ContentEventStore::kTickStride == 0) store_.blockTicks.push_back(ticks_);
        PackedEvent& event = store_.events.emplace_back();
        event.deltaAndChannel = delta << 4U;

        const std::uint8_t b = At(position);
        std::uint8_t kind = 0;
        std::uint8_t channel = 0;
        std::size_t p = 0;
        if (b >= 0x80) {
            kind = b == 0xFF ? 0xFF : static_cast<std::uint8_t>(b & 0xF0);
            channel = b & 0x0F;
            p = position;
        } else {
            if (runningKind_ == 0) {
                Fail("Event without a status byte and no running status", TrackPlace(trackIndex_, start));
            }
            kind = runningKind_;
            channel = runningChannel_;
            p = position - 1;  // b is the first data byte
        }
        runningKind_ = kind;
        runningChannel_ = channel;

        std::size_t next = 0;
        if (kind <= 0xE0) {  // channel events
            static constexpr MidiChannelEvent kKinds[] = {
                MidiChannelEvent::Note_Off,   MidiChannelEvent::Note_On,        MidiChannelEvent::Note_Aftertouch,
                MidiChannelEvent::Controller, MidiChannelEvent::Program_Change, MidiChannelEvent::Channel_Aftertouch,
                MidiChannelEvent::Pitch_Bend};
            const bool oneDataByte = kind == 0xC0 || kind == 0xD0;
            MidiChannelEvent channelKind = kKinds[(kind >> 4) - 8];
            event.deltaAndChannel |= channel;
            event.parameter1 = At(p + 1);
            if (!oneDataByte) event.parameter2 = At(p + 2);
            if (kind == 0x90) {
                if (event.parameter2 == 0) channelKind = MidiChannelEvent::Note_Off;
                ++track_.notesPlayed;  // velocity 0 included
            }
            event.kinds = Kinds(channelKind, MidiMetaEvent::None);
            if (kind == 0xC0) (channel == 9 ? drumPrograms_ : programs_).Add(event.parameter1);
            next = p + (oneDataByte ? 2 : 3);
        } else if (kind == 0xF0) {  // system exclusive and the other system messages
            std::size_t end = p;
            while (At(end) != 0xF7) ++end;
            next = end + 1;
        } else {
            next = ParseMeta(event, p);
        }
        track_.totalTime += delta;
        return next;
    }

    // Copies the stored data to the store's bytes; BinaryContentEvent::Parameters reads it from
    // there, so it outlives the bytes the file was read from.
    void Keep(std::size_t position, std::size_t count) const {
        const std::span<const std::uint8_t> data = Bytes(position, count);
        store_.kept.push_back({store_.events.size() - 1, store_.bytes.size(), static_cast<std::uint8_t>(count)});
        store_.bytes.insert(store_.bytes.end(), data.begin(), data.end());
    }

    [[nodiscard]] std::string KeepText(std::size_t position, std::size_t count) const {
        Keep(position, count);
        return {reinterpret_cast<const char*>(store_.bytes.data() + store_.bytes.size() - count), count};
    }

    std::size_t ParseMeta(PackedEvent& event, std::size_t p) {
        const std::uint8_t type = At(p + 1);
        const std::uint8_t length = At(p + 2);
        const std::size_t dataStart = p + 3;
        event.metaLength = length;
        MidiMetaEvent metaKind = MidiMetaEvent::None;
        std::size_t next = dataStart + length;
        switch (type) {
            case 0x00: metaKind = MidiMetaEvent::Sequence_Number; break;
            case 0x01:
            case 0x02:
            case 0x03: {
                metaKind = type == 0x01   ? MidiMetaEvent::Text_Event
                           : type == 0x02 ? MidiMetaEvent::Copyright_Notice
                                          : MidiMetaEvent::Sequence_Or_Track_Name;
                event.parameter1 = length;
                std::string text = KeepText(dataStart, length);
                if (type == 0x03) track_.trackName = std::move(text);
                break;
            }
            case 0x04:
            case 0x05:
            case 0x06:
            case 0x07: {
                metaKind = type == 0x04   ? MidiMetaEvent::Instrument_Name
                           : type == 0x05 ? MidiMetaEvent::Lyric_Text
                           : type == 0x06 ? MidiMetaEvent::Marker_Text
                                          : MidiMetaEvent::Cue_Point;
                std::string text = KeepText(dataStart, length);
                if (type == 0x05) {
                    track_.lyricText = std::move(text);
                } else if (type == 0x06) {
                    track_.markerText = std::move(text);
                }
                break;
            }
            case 0x20:
                metaKind = MidiMetaEvent::Midi_Channel_Prefix_Assignment;
                event.parameter1 = length;
                Keep(dataStart, 1);
                next = p + 4;
                break;
            case 0x2F:
                metaKind = MidiMetaEvent::End_of_Track;  // the chunk may go on
                next = p + 3;
                break;
            case 0x51:
                metaKind = MidiMetaEvent::Tempo;
                Keep(dataStart, 3);  // three bytes, whatever the stated length
                next = p + 6;
                break;
            case 0x54:
            case 0x58:
            case 0x59:
                metaKind = type == 0x54   ? MidiMetaEvent::Smpte_Offset
                           : type == 0x58 ? MidiMetaEvent::Time_Signature
                                          : MidiMetaEvent::Key_Signature;
                Keep(dataStart, std::min<std::size_t>(length, 4));
                break;
            case 0x7F:
                metaKind = MidiMetaEvent::Sequencer_Specific_Event;
                Keep(dataStart, length);
                break;
            default: break;  // kept as an event of no kind
        }
        event.kinds = Kinds(MidiChannelEvent::None, metaKind);
        return next;
    }

    std::span<const std::uint8_t> data_;
    std::size_t trackIndex_;
    BinaryContentTrack& track_;
    ContentEventStore& store_;
    ProgramList programs_;
    ProgramList drumPrograms_;
    std::size_t first_ = 0;
    std::uint64_t ticks_ = 0;
    std::uint8_t runningKind_ = 0;
    std::uint8_t runningChannel_ = 0;
};

// Four bytes of tag, four of length, then two each for format, track count and division.
constexpr std::size_t kHeaderSize = 14;

// Takes the pages for the first `count` elements of the reserve in one call: a chart's events
// fill them in any case, and the kernel hands out pages far faster in bulk than one fault at a
// time. Only advice: a kernel that does not know it leaves the faults as they were.
template <class T>
void Prefault(const std::vector<T>& reserved, std::size_t count) {
    const std::size_t page = 4096;
    const auto begin = reinterpret_cast<std::uintptr_t>(reserved.data());
    const std::uintptr_t first = (begin + page - 1) & ~(page - 1);
    const std::uintptr_t last = (begin + std::min(count, reserved.capacity()) * sizeof(T)) & ~(page - 1);
    if (last > first) madvise(reinterpret_cast<void*>(first), last - first, MADV_POPULATE_WRITE);
}

void ParseHeader(const ByteReader& reader, BinaryContentHeader& header, std::int32_t& trackCount) {
    // The tag is tested before the full size, so a short file of another kind is reported as not
    // being MIDI and not as cut off.
    if (!reader.Has(0, 4) || reader.BigEndian(0, 4) != 0x4D546864) {  // "MThd"
        Fail("Not a valid midi file!", "byte 0");
    }
    if (!reader.Has(0, kHeaderSize)) {
        Fail("The file ends inside the header", "file of " + std::to_string(reader.size()) + " bytes");
    }
    // The stored header length is ignored: the header data is always 6 bytes.
    header.setMidiFormat(static_cast<std::int16_t>(reader.BigEndian(8, 2)));
    // The cast turns counts from 0x8000 up into negative numbers, which the next line refuses, so
    // 32767 is the largest count accepted.
    trackCount = static_cast<std::int16_t>(reader.BigEndian(10, 2));
    if (trackCount < 0) Fail("Negative track count " + std::to_string(trackCount), "byte 10");
    const std::uint32_t division = reader.BigEndian(12, 2);
    // The top bit picks the time format and the lower 15 bits are stored as they stand: 0x01E0
    // gives 480 with TicksPerBeat.
    header.deltaTicksPerQuarterNote = static_cast<std::int32_t>(division & 0x7FFF);
    header.timeFormat = (division & 0x8000) != 0 ? MidiTimeFormat::FamesPerSecond : MidiTimeFormat::TicksPerBeat;
}

// Each track is already in tick order, so merging by (absolute tick, track) gives ticks
// ascending, the lower track first at equal ticks and file order kept within a track. A
// tournament of losers picks the next event: after one is taken, only the matches on its track's
// path to the root are replayed, log2(tracks) branch-free min/max steps. `Keys` orders
// (tick, track) as one comparable value.
template <class Keys>
void MergeWith(const Keys& keys, ContentEventStore& store) {
    using Key = typename Keys::Key;
    const std::size_t trackCount = store.tracks.size();
    const std::size_t leaves = std::bit_ceil(trackCount);
    struct Cursor {
        std::size_t next = 0;    // index in the store of the track's next event
        std::size_t end = 0;     // one past its last
        std::uint64_t tick = 0;  // of the event before it
    };
    std::vector<Cursor> cursors(trackCount);
    for (std::size_t t = 0; t < trackCount; ++t) {
        const ContentEventStore::TrackRange& range = store.tracks[t];
        cursors[t] = {range.first, range.first + range.count, 0};
    }
    const PackedEvent* events = store.events.data();
    const auto keyOf = [&](std::size_t t) {
        const Cursor& cursor = cursors[t];
        return cursor.next < cursor.end ? keys.Make(cursor.tick + events[cursor.next].delta(), t) : Keys::kDone;
    };
    // Node n's children are 2n and 2n + 1; leaf t is node leaves + t. Built bottom-up, each
    // inner node keeping its match's loser and passing the winner up.
    std::vector<Key> losers(leaves, Keys::kDone);
    std::vector<Key> winners(2 * leaves, Keys::kDone);
    for (std::size_t t = 0; t < trackCount; ++t) winners[leaves + t] = keyOf(t);
    for (std::size_t n = leaves - 1; n >= 1; --n) {
        winners[n] = std::min(winners[2 * n], winners[2 * n + 1]);
        losers[n] = std::max(winners[2 * n], winners[2 * n + 1]);
    }
    Key winner = winners[1];
    for (std::uint16_t& slot : store.order) {
        const std::size_t t = keys.TrackOf(winner);
        Cursor& cursor = cursors[t];
        cursor.tick += events[cursor.next++].delta();
        slot = static_cast<std::uint16_t>(t);
        winner = keyOf(t);
        for (std::size_t n = (leaves + t) / 2; n >= 1; n /= 2) {
            const Key loser = losers[n];
            losers[n] = std::max(loser, winner);
            winner = std::min(loser, winner);
        }
    }
}

// The tick above the track number in one word: what every real chart fits.
struct PackedKeys {
    using Key = std::uint64_t;
    static constexpr Key kDone = ~Key{0};
    int shift = 0;
    [[nodiscard]] Key Make(std::uint64_t tick, std::size_t track) const { return tick << shift | track; }
    [[nodiscard]] std::size_t TrackOf(Key key) const { return static_cast<std::size_t>(key & ((Key{1} << shift) - 1)); }
};

// Ticks too large to share a word with the track number.
struct PairKeys {
    using Key = std::pair<std::uint64_t, std::size_t>;
    static constexpr Key kDone{~std::uint64_t{0}, ~std::size_t{0}};
    [[nodiscard]] static Key Make(std::uint64_t tick, std::size_t track) { return {tick, track}; }
    [[nodiscard]] static std::size_t TrackOf(const Key& key) { return key.second; }
};

// Fills the store's order with the track of every event in time order; returns the last tick.
std::uint64_t MergeInTickOrder(const std::vector<BinaryContentTrack>& tracks, ContentEventStore& store) {
    std::uint64_t lastTick = 0;
    for (const BinaryContentTrack& track : tracks) lastTick = std::max(lastTick, track.totalTime);
    const auto shift = static_cast<int>(std::bit_width(tracks.size()));
    if (lastTick < (~std::uint64_t{0} >> shift)) {
        MergeWith(PackedKeys{shift}, store);
    } else {
        MergeWith(PairKeys{}, store);
    }
    return store.order.empty() ? 0 : lastTick;
}

}  // namespace

void BinaryContentHeader::setMidiFormat(std::int32_t format) {
    if (format >= 0 && format <= 2) midiFormat = static_cast<MidiFormat>(format);
}

BinaryContentFile::BinaryContentFile(std::span<const std::uint8_t> byteArray) {
    ContentEventStore& store = *store_;
    const ByteReader reader(byteArray);
    std::int32_t trackCount = 0;
    ParseHeader(reader, mheader, trackCount);
    // Slots grow as chunks are read: a count field alone allocates nothing.
    tracks.reserve(std::min<std::size_t>(static_cast<std::size_t>(trackCount), reader.size() / 8));
    store.tracks.reserve(tracks.capacity());
    // An event takes two bytes at least, so this never grows; pages of the reserve that stay
    // unused are never touched, and it is bounded by the bytes actually present.
    store.events.reserve(reader.size() / 2 + 1);
    Prefault(store.events, reader.size() / 4);
    store.blockTicks.reserve(reader.size() / 2 / ContentEventStore::kTickStride + tracks.capacity() + 1);
    std::size_t position = kHeaderSize;
    for (std::int32_t i = 0; i < trackCount; ++i) {
        const auto index = static_cast<std::size_t>(i);
        const std::string place = "track " + std::to_string(i + 1) + ", file byte " + std::to_string(position);
        if (!reader.Has(position, 4) || reader.BigEndian(position, 4) != 0x4D54726B) {  // "MTrk"
            Fail("Invalid track!", place);
        }
        if (!reader.Has(position + 4, 4)) Fail("The file ends inside a track header", place);
        const auto length = static_cast<std::int32_t>(reader.BigEndian(position + 4, 4));
        if (length < 0) Fail("Negative track length " + std::to_string(length), place);
        position += 8;
        const auto size = static_cast<std::size_t>(length);
        if (!reader.Has(position, size)) {
            Fail("Track " + std::to_string(i + 1) + " is cut short: its chunk holds " + std::to_string(size) +
                     " bytes, the file has " + std::to_string(reader.size() - position) + " left",
                 place);
        }
        BinaryContentTrack& track = tracks.emplace_back();
        ContentEventStore::TrackRange& range = store.tracks.emplace_back();
        range.first = store.events.size();
        range.firstTick = store.blockTicks.size();
        range.count = TrackParser(reader.Slice(position, size), index, track, store).Parse();
        track.midiEvents = BinaryContentTrackEvents(&store, index);
        position += size;
    }
}

void BinaryContentFile::SetMicroSecondsPerQuarterNote(std::uint32_t value) {
    MPQN = value;
    // There are 60000000 microseconds in a minute, and the division drops the fraction: 500000
    // gives 120, 700000 gives 85.
    BPM = value == 0 ? 0 : 60000000u / value;
}

const BinaryContentCombinedTrack* BinaryContentFile::CombinedTrack() {
    CombineTracks();
    // The pointer leads into this object, so it must not be used once the file object has been
    // moved or destroyed.
    return combinedTrack ? &*combinedTrack : nullptr;
}

void BinaryContentFile::CombineTracks() {
    ContentEventStore& store = *store_;
    if (store.combined || combinedTrack) return;
    if (tracks.size() < 2) return;

    BinaryContentCombinedTrack combined;
    ProgramList programs(combined.programs);
    ProgramList drumPrograms(combined.drumPrograms);
    std::size_t eventCount = 0;
    for (const BinaryContentTrack& track : tracks) {
        for (std::uint8_t program : track.programs) programs.Add(program);
        for (std::uint8_t program : track.drumPrograms) drumPrograms.Add(program);
        combined.notesPlayed += track.notesPlayed;
        eventCount += track.midiEvents.size();
    }

    store.order.reserve(eventCount);
    Prefault(store.order, eventCount);
    store.order.resize(eventCount);
    combined.totalTime = MergeInTickOrder(tracks, store);
    combined.midiEvents = BinaryContentCombinedEvents(&store);
    store.combined = true;
    combinedTrack = std::move(combined);
}

std::optional<BinaryContentEvent> BinaryContentFile::FirstMetaEvent(MidiMetaEvent kind) const {
    if (kind == MidiMetaEvent::None) return std::nullopt;
    const auto found = store_->FirstOfKind(kind);
    if (!found) return std::nullopt;
    return tracks[found->first].midiEvents[found->second];
}

std::vector<BinaryContentEvent> BinaryContentFile::getAllMidiEventsofType(MidiChannelEvent eventChannelType,
                                                                          MidiMetaEvent eventMetaType,
                                                                          bool isRequireOriginal) const {
    std::vector<BinaryContentEvent> found;
    const auto matches = [&](const BinaryContentEvent& e) {
        return e.midiChannelEvent == eventChannelType && e.midiMetaEvent == eventMetaType;
    };
    if (!combinedTrack || isRequireOriginal) {
        for (const BinaryContentTrack& track : tracks) {
            for (const BinaryContentEvent& e : track.midiEvents) {
                if (matches(e)) found.push_back(e);
            }
        }
    } else {
        for (const BinaryContentEvent& e : combinedTrack->midiEvents) {
            if (matches(e)) found.push_back(e);
        }
    }
    return found;
}

}  // namespace starhop
