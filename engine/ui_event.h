#pragma once
// A list of callbacks a widget calls, such as a button's onClick. Listeners added or removed
// while it is being invoked take effect from the next Invoke.
#include <cstddef>
#include <functional>
#include <memory>
#include <vector>

namespace engine {

class UIEvent {
public:
    void AddListener(std::function<void()> listener);
    void RemoveAllListeners();
    // Allocates nothing.
    void Invoke() const;
    [[nodiscard]] std::size_t listenerCount() const { return listeners_ ? listeners_->size() : 0; }

private:
    using List = std::vector<std::function<void()>>;
    // Never changed in place: a change makes a new list, so an Invoke under way keeps its own.
    std::shared_ptr<const List> listeners_;
};

}  // namespace engine
