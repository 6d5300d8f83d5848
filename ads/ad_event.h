#pragma once
// The ad notifications' and requests' callback lists: a ListenerList without arguments that can
// be built from one callback and describes itself for log lines.
#include <cstddef>
#include <string>
#include <utility>

#include "engine/listener_list.h"

namespace starhop {

class AdEvent : public engine::ListenerList<> {
public:
    AdEvent() = default;
    // One listener; an empty function gives an empty list.
    AdEvent(Listener listener) { Add(std::move(listener)); }  // NOLINT(google-explicit-constructor)

    AdEvent& operator+=(Listener listener) {
        Add(std::move(listener));
        return *this;
    }

    // For log lines: "" when empty, else "AdEvent(<n> listener[s])".
    [[nodiscard]] std::string Describe() const {
        const std::size_t count = Count();
        if (count == 0) return {};
        return "AdEvent(" + std::to_string(count) + (count == 1 ? " listener)" : " listeners)");
    }
};

}  // namespace starhop
