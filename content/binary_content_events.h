#pragma once
// The events of a track, and of the combined track, as the file object shows them: each event is
// made when it is read (a BinaryContentEvent value) from the eight bytes the file keeps of it.
// Views are valid while their file object lives, also after it moved.
//
//   for (const BinaryContentEvent& e : file.tracks[0].midiEvents) ...
//   const BinaryContentEvent third = file.tracks[0].midiEvents[2];
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <vector>

#include "content/binary_content_event.h"
#include "content/content_event_store.h"

namespace starhop {

// Lets `iterator->field` read a value made on the spot.
struct BinaryContentEventArrow {
    BinaryContentEvent event;
    [[nodiscard]] const BinaryContentEvent* operator->() const { return &event; }
};

// What the event iterators share: they hand out events made on the spot, so `*it` is a value.
template <typename Iterator>
class BinaryContentEventIterator {
public:
    using iterator_concept = std::forward_iterator_tag;
    using iterator_category = std::input_iterator_tag;
    using value_type = BinaryContentEvent;
    using difference_type = std::ptrdiff_t;
    using reference = BinaryContentEvent;

    [[nodiscard]] BinaryContentEventArrow operator->() const { return {*Self()}; }
    Iterator operator++(int) {
        Iterator before = Self();
        ++Self();
        return before;
    }

private:
    [[nodiscard]] Iterator& Self() { return static_cast<Iterator&>(*this); }
    [[nodiscard]] const Iterator& Self() const { return static_cast<const Iterator&>(*this); }
};

// A track's events in file order, with random access.
class BinaryContentTrackEvents {
public:
    class iterator : public BinaryContentEventIterator<iterator> {
    public:
        iterator() = default;
        [[nodiscard]] BinaryContentEvent operator*() const { return store_->OfTrack(track_, index_, tick_); }
        iterator& operator++() {
            if (++index_ < count_) tick_ += store_->At(track_, index_).delta();
            return *this;
        }
        using BinaryContentEventIterator<iterator>::operator++;
        [[nodiscard]] bool operator==(const iterator& other) const { return index_ == other.index_; }

    private:
        friend class BinaryContentTrackEvents;
        iterator(const ContentEventStore* store, std::size_t track, std::size_t index)
            : store_(store), track_(track), index_(index), count_(store->tracks[track].count) {
            if (index_ < count_) tick_ = store_->At(track_, index_).delta();
        }
        const ContentEventStore* store_ = nullptr;
        std::size_t track_ = 0;
        std::size_t index_ = 0;
        std::size_t count_ = 0;
        std::uint64_t tick_ = 0;  // of the event at index_
    };

    BinaryContentTrackEvents() = default;
    BinaryContentTrackEvents(const ContentEventStore* store, std::size_t track) : store_(store), track_(track) {}

    [[nodiscard]] std::size_t size() const { return store_ == nullptr ? 0 : store_->tracks[track_].count; }
    [[nodiscard]] bool empty() const { return size() == 0; }
    [[nodiscard]] BinaryContentEvent operator[](std::size_t index) const {
        return store_->OfTrack(track_, index, store_->TickOf(track_, index));
    }
    [[nodiscard]] BinaryContentEvent front() const { return (*this)[0]; }
    [[nodiscard]] BinaryContentEvent back() const { return (*this)[size() - 1]; }
    [[nodiscard]] iterator begin() const { return store_ == nullptr ? iterator() : iterator(store_, track_, 0); }
    [[nodiscard]] iterator end() const { return store_ == nullptr ? iterator() : iterator(store_, track_, size()); }

private:
    const ContentEventStore* store_ = nullptr;
    std::size_t track_ = 0;
};

// Every event of every track in time order, walked from the start: lower tracks first at equal
// ticks, file order within a track. Each event's sampleTime is its delta within this order.
class BinaryContentCombinedEvents {
public:
    class iterator : public BinaryContentEventIterator<iterator> {
    public:
        iterator() = default;
        [[nodiscard]] BinaryContentEvent operator*() const {
            const Cursor& cursor = cursors_[store_->order[position_]];
            const std::uint64_t tick = cursor.tick + store_->events[cursor.next].delta();
            return store_->Make(cursor.next, tick, static_cast<std::uint32_t>(tick - previous_));
        }
        iterator& operator++() {
            Cursor& cursor = cursors_[store_->order[position_]];
            cursor.tick += store_->events[cursor.next].delta();
            ++cursor.next;
            previous_ = cursor.tick;
            ++position_;
            return *this;
        }
        using BinaryContentEventIterator<iterator>::operator++;
        [[nodiscard]] bool operator==(const iterator& other) const { return position_ == other.position_; }

    private:
        friend class BinaryContentCombinedEvents;
        struct Cursor {
            std::size_t next = 0;    // the track's next event, in the store
            std::uint64_t tick = 0;  // of the track's event before it
        };
        iterator(const ContentEventStore* store, std::size_t position, bool walk) : store_(store), position_(position) {
            if (!walk) return;
            cursors_.reserve(store->tracks.size());
            for (const ContentEventStore::TrackRange& range : store->tracks) cursors_.push_back({range.first, 0});
        }
        const ContentEventStore* store_ = nullptr;
        std::size_t position_ = 0;
        std::uint64_t previous_ = 0;  // tick of the combined track's event before this one
        std::vector<Cursor> cursors_;
    };

    BinaryContentCombinedEvents() = default;
    explicit BinaryContentCombinedEvents(const ContentEventStore* store) : store_(store) {}

    [[nodiscard]] std::size_t size() const { return store_ == nullptr ? 0 : store_->order.size(); }
    [[nodiscard]] bool empty() const { return size() == 0; }
    [[nodiscard]] iterator begin() const { return store_ == nullptr ? iterator() : iterator(store_, 0, true); }
    [[nodiscard]] iterator end() const { return store_ == nullptr ? iterator() : iterator(store_, size(), false); }

private:
    const ContentEventStore* store_ = nullptr;
};

}  // namespace starhop
