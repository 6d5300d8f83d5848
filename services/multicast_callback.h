#pragma once
// A list of listeners raised together; listeners attach and detach by the id Add returns.
// Main thread only.
#include <functional>
#include <utility>
#include <vector>

namespace starhop {

template <class... Args>
class MulticastCallback {
public:
    using Listener = std::function<void(Args...)>;

    int Add(Listener listener) {
        listeners_.emplace_back(nextId_, std::move(listener));
        return nextId_++;
    }
    void Remove(int id) {
        std::erase_if(listeners_, [id](const auto& entry) { return entry.first == id; });
    }
    void Clear() { listeners_.clear(); }
    [[nodiscard]] bool HasListeners() const { return !listeners_.empty(); }

    // A listener may attach or detach listeners while it runs; those changes apply next time.
    void Invoke(Args... args) const {
        const auto listeners = listeners_;
        for (const auto& [id, listener] : listeners) listener(args...);
    }

private:
    std::vector<std::pair<int, Listener>> listeners_;
    int nextId_ = 1;
};

}  // namespace starhop
