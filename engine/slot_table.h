#pragma once
// A table of values in reusable slots. An id carries its slot's generation, and releasing a slot
// bumps it, so an id kept past its value's end finds nothing instead of the slot's next tenant.
#include <cstdint>
#include <limits>
#include <vector>

namespace engine {

struct SlotId {
    std::uint32_t index = std::numeric_limits<std::uint32_t>::max();
    std::uint32_t generation = 0;
    [[nodiscard]] bool valid() const { return index != std::numeric_limits<std::uint32_t>::max(); }
    friend bool operator==(const SlotId&, const SlotId&) = default;
};

template <class Value>
class SlotTable {
public:
    // A default value in a free slot.
    SlotId Acquire() {
        std::uint32_t index = 0;
        if (!free_.empty()) {
            index = free_.back();
            free_.pop_back();
            slots_[index].value = Value{};
        } else {
            index = static_cast<std::uint32_t>(slots_.size());
            slots_.emplace_back();
        }
        slots_[index].alive = true;
        return {index, slots_[index].generation};
    }

    // Frees the slot; false for an id that finds nothing. The value stays until the slot is reused.
    bool Release(SlotId id) {
        if (!IsAlive(id)) return false;
        Slot& slot = slots_[id.index];
        slot.alive = false;
        ++slot.generation;
        free_.push_back(id.index);
        return true;
    }

    [[nodiscard]] bool IsAlive(SlotId id) const {
        return id.index < slots_.size() && slots_[id.index].alive && slots_[id.index].generation == id.generation;
    }
    [[nodiscard]] Value* Find(SlotId id) { return IsAlive(id) ? &slots_[id.index].value : nullptr; }
    [[nodiscard]] const Value* Find(SlotId id) const { return IsAlive(id) ? &slots_[id.index].value : nullptr; }

    // Walking by index: slots [0, SlotCount()), of which the free ones give null / an invalid id.
    [[nodiscard]] std::uint32_t SlotCount() const { return static_cast<std::uint32_t>(slots_.size()); }
    [[nodiscard]] Value* AtIndex(std::uint32_t index) {
        return index < slots_.size() && slots_[index].alive ? &slots_[index].value : nullptr;
    }
    [[nodiscard]] SlotId IdAt(std::uint32_t index) const {
        return index < slots_.size() && slots_[index].alive ? SlotId{index, slots_[index].generation} : SlotId{};
    }

    // Calls `visit(value)` for every live value, in slot order; allocation-free.
    template <class Visit>
    void ForEachLive(Visit&& visit) {
        for (Slot& slot : slots_) {
            if (slot.alive) visit(slot.value);
        }
    }
    template <class Visit>
    void ForEachLive(Visit&& visit) const {
        for (const Slot& slot : slots_) {
            if (slot.alive) visit(slot.value);
        }
    }
    [[nodiscard]] int LiveCount() const { return static_cast<int>(slots_.size() - free_.size()); }

private:
    struct Slot {
        Value value{};
        std::uint32_t generation = 1;  // so that an id made up as {0, 0} never finds slot 0
        bool alive = false;
    };
    std::vector<Slot> slots_;
    std::vector<std::uint32_t> free_;
};

}  // namespace engine
