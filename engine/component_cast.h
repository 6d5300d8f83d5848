#pragma once
// ComponentCast<T>(component): dynamic_cast<T*> for components, as fast as a table look-up.
//
// A plain dynamic_cast walks the class hierarchy and compares type names with strcmp at every
// step, and the game asks "is this a T?" of every component of a scene many times a frame. For
// a complete object of a given dynamic type, the cast to T always gives the same answer: no T, or
// the T at one fixed offset from the component. So each T keeps a small table from dynamic type
// to that answer, learnt from one real dynamic_cast per type.
#include <cstddef>
#include <cstdint>
#include <limits>
#include <typeinfo>

#include "engine/component.h"

namespace engine {

namespace detail {

template <class T>
struct ComponentCastTable {
    static constexpr std::ptrdiff_t kNotA = std::numeric_limits<std::ptrdiff_t>::min();
    static constexpr std::size_t kSlots = 64;  // direct-mapped: a collision just costs a re-learn
    struct Slot {
        const std::type_info* type = nullptr;
        std::ptrdiff_t offset = kNotA;
    };
    Slot slots[kSlots];
};

template <class T>
T* ComponentCastSlow(Component* component, typename ComponentCastTable<T>::Slot& slot) {
    T* cast = dynamic_cast<T*>(component);
    slot.type = &typeid(*component);
    slot.offset = cast == nullptr ? ComponentCastTable<T>::kNotA
                                  : reinterpret_cast<const char*>(cast) - reinterpret_cast<const char*>(component);
    return cast;
}

}  // namespace detail

template <class T>
[[nodiscard]] T* ComponentCast(Component* component) {
    static_assert(std::is_base_of_v<Component, T>, "ComponentCast casts between components");
    if (component == nullptr) return nullptr;
    // One table per thread: worker threads in tests look up components of their own worlds.
    thread_local detail::ComponentCastTable<T> table;
    const std::type_info* type = &typeid(*component);
    auto& slot = table.slots[(reinterpret_cast<std::uintptr_t>(type) >> 4) % detail::ComponentCastTable<T>::kSlots];
    if (slot.type != type) return detail::ComponentCastSlow<T>(component, slot);
    if (slot.offset == detail::ComponentCastTable<T>::kNotA) return nullptr;
    return reinterpret_cast<T*>(reinterpret_cast<char*>(component) + slot.offset);
}

}  // namespace engine
