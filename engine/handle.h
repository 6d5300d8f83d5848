#pragma once
// Handles to scene objects and components. A handle resolves to null once its target has been
// destroyed, so a reference that may outlive its target never dangles. Main thread only.
#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "engine/slot_table.h"

namespace engine {

namespace detail {
// An object owns one slot while it lives; destroying it frees the slot, so its tickets miss.
class LifeTable {
public:
    using Ticket = SlotId;
    static Ticket Acquire() { return slots_.Acquire(); }
    static void Release(Ticket ticket) { static_cast<void>(slots_.Release(ticket)); }
    [[nodiscard]] static bool IsAlive(Ticket ticket) { return slots_.IsAlive(ticket); }

private:
    struct Nothing {};
    static inline SlotTable<Nothing> slots_;
};
}  // namespace detail

// Base of everything a handle can point at.
class Object {
public:
    Object() : ticket_(detail::LifeTable::Acquire()), instanceId_(nextId_++) {}
    virtual ~Object() { detail::LifeTable::Release(ticket_); }
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    [[nodiscard]] int GetInstanceID() const { return instanceId_; }
    [[nodiscard]] detail::LifeTable::Ticket Ticket() const { return ticket_; }

private:
    detail::LifeTable::Ticket ticket_;
    int instanceId_;
    static inline int nextId_ = 1;
};

template <class T>
class Handle {
public:
    Handle() = default;
    Handle(std::nullptr_t) {}              // NOLINT(google-explicit-constructor): reads like a null pointer
    Handle(T* target) : target_(target) {  // NOLINT(google-explicit-constructor)
        if (target != nullptr) ticket_ = target->Ticket();
    }
    Handle(T& target) : Handle(&target) {}  // NOLINT(google-explicit-constructor)
    template <class U>
    requires std::is_convertible_v<U*, T*> Handle(
        const Handle<U>& other)  // NOLINT(google-explicit-constructor): upcasts only
        : Handle(static_cast<T*>(other.Get())) {}

    [[nodiscard]] T* Get() const {
        return target_ != nullptr && detail::LifeTable::IsAlive(ticket_) ? target_ : nullptr;
    }
    [[nodiscard]] explicit operator bool() const { return Get() != nullptr; }
    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }
    bool operator==(const Handle& o) const { return Get() == o.Get(); }
    bool operator==(const T* o) const { return Get() == o; }
    void Reset() { target_ = nullptr; }

private:
    T* target_ = nullptr;
    detail::LifeTable::Ticket ticket_;
};

}  // namespace engine
