#pragma once
// A multicast list of argument-free listeners that stays sound when a listener, while being
// called, raises the same list again, adds listeners or clears the list: listeners added during
// a raise wait for the next raise, and a clear stops the raise in progress.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace starhop {

class AdEvent {
public:
    using Listener = std::function<void()>;

    AdEvent() = default;
    // One listener; an empty function gives an empty list.
    AdEvent(Listener listener) { Add(std::move(listener)); }  // NOLINT(google-explicit-constructor)

    void Add(Listener listener) {
        if (listener) listeners_.push_back(std::make_shared<const Listener>(std::move(listener)));
    }
    AdEvent& operator+=(Listener listener) {
        Add(std::move(listener));
        return *this;
    }
    void Clear() {
        listeners_.clear();
        ++generation_;
    }
    // Replaces the whole content.
    void Set(AdEvent other) {
        Clear();
        listeners_ = std::move(other.listeners_);
    }

    [[nodiscard]] bool HasListeners() const { return !listeners_.empty(); }
    [[nodiscard]] std::size_t Count() const { return listeners_.size(); }

    void Raise() const {
        const std::uint64_t generation = generation_;
        const std::size_t count = listeners_.size();
        for (std::size_t i = 0; i < count && generation == generation_ && i < listeners_.size(); ++i) {
            const std::shared_ptr<const Listener> listener = listeners_[i];  // survives a clear inside the call
            (*listener)();
        }
    }

    // Calls the listeners once and leaves the list empty; a listener may store new listeners
    // (a new request from inside the callback) and they are kept.
    void RaiseOnce() {
        AdEvent taken;
        taken.listeners_ = std::move(listeners_);
        Clear();
        taken.Raise();
    }

    // For log lines: "" when empty, else "AdEvent(<n> listener[s])".
    [[nodiscard]] std::string Describe() const {
        if (listeners_.empty()) return {};
        return "AdEvent(" + std::to_string(listeners_.size()) + (listeners_.size() == 1 ? " listener)" : " listeners)");
    }

private:
    std::vector<std::shared_ptr<const Listener>> listeners_;
    std::uint64_t generation_ = 0;
};

}  // namespace starhop
