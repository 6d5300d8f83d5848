#pragma once
// A list of callbacks a widget calls, such as a button's onClick, under the names widget code
// uses. Changes made while it is being invoked follow ListenerList's rules.
#include <cstddef>
#include <functional>
#include <utility>

#include "engine/listener_list.h"

namespace engine {

class UIEvent {
public:
    void AddListener(std::function<void()> listener) { listeners_.Add(std::move(listener)); }
    void RemoveAllListeners() { listeners_.Clear(); }
    // Allocates nothing.
    void Invoke() { listeners_.Raise(); }
    [[nodiscard]] std::size_t listenerCount() const { return listeners_.Count(); }

private:
    ListenerList<> listeners_;
};

}  // namespace engine
