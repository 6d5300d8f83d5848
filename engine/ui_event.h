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
    void Invoke();
    [[nodiscard]] std::size_t listenerCount() const { return listeners_.size(); }

private:
    // Shared, so that Invoke can call a listener that RemoveAllListeners dropped meanwhile.
    std::vector<std::shared_ptr<const std::function<void()>>> listeners_;
};

}  // namespace engine
