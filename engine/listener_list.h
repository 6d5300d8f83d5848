#pragma once
// The one list of callbacks raised together, behind a button's onClick, the ad notifications and
// the service callbacks. While a raise runs, a listener may add, remove or clear listeners, or
// raise the same list again:
// - a listener added during a raise is first called by the next raise;
// - a listener removed or cleared during a raise is never called after its removal, since its
//   owner may be gone by then;
// - the running listener's callable stays alive until it returns, even when it clears the list.
// Removal during a raise leaves a hole that the outermost raise closes when it ends, so a raise
// allocates nothing. Main thread only; the list itself must outlive its raises.
#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace engine {

using ListenerId = std::uint64_t;

template <class... Args>
class ListenerList {
public:
    using Listener = std::function<void(Args...)>;

    ListenerList() = default;
    ListenerList(const ListenerList& other) : entries_(other.LiveEntries()) {}
    ListenerList(ListenerList&& other) noexcept : entries_(std::move(other.entries_)) {
        other.entries_.clear();
        std::erase_if(entries_, [](const Entry& entry) { return !entry.IsLive(); });
    }
    ListenerList& operator=(const ListenerList& other) {
        if (this != &other) Replace(other);
        return *this;
    }
    ListenerList& operator=(ListenerList&& other) {
        if (this != &other) Replace(std::move(other));
        return *this;
    }
    ~ListenerList() = default;

    // Returns the id that removes the listener again; an empty function adds nothing and gets 0.
    ListenerId Add(Listener listener) {
        if (!listener) return 0;
        const ListenerId id = nextId_.fetch_add(1, std::memory_order_relaxed);
        entries_.push_back(Entry{id, std::make_shared<const Listener>(std::move(listener)), 0});
        return id;
    }
    void Remove(ListenerId id) {
        if (id == 0) return;
        if (raiseDepth_ == 0) {
            std::erase_if(entries_, [id](const Entry& entry) { return entry.id == id; });
            return;
        }
        for (Entry& entry : entries_)
            if (entry.id == id) entry.callable.reset();
    }
    void Clear() {
        if (raiseDepth_ == 0) {
            entries_.clear();
            return;
        }
        for (Entry& entry : entries_) entry.callable.reset();
    }
    // The whole content becomes `other`'s listeners.
    void Replace(ListenerList other) {
        // `other` was built by copy or move, which keep only live entries.
        if (raiseDepth_ == 0) {
            entries_ = std::move(other.entries_);
            return;
        }
        Clear();
        for (Entry& entry : other.entries_) entries_.push_back(std::move(entry));
    }

    [[nodiscard]] bool HasListeners() const { return std::ranges::any_of(entries_, &Entry::IsLive); }
    [[nodiscard]] std::size_t Count() const {
        return static_cast<std::size_t>(std::ranges::count_if(entries_, &Entry::IsLive));
    }

    void Raise(Args... args) {
        const RaiseScope scope(*this);
        const std::size_t count = entries_.size();
        for (std::size_t i = 0; i < count && i < entries_.size(); ++i) {
            if (!entries_[i].IsLive()) continue;
            const std::shared_ptr<const Listener> callable = entries_[i].callable;
            (*callable)(args...);
        }
    }

    // Takes the present listeners off the list and calls each once; listeners added meanwhile
    // (a new request made from inside the callback) stay for later.
    void RaiseOnce(Args... args) {
        const RaiseScope scope(*this);
        const std::uint64_t token = ++raiseOnceToken_;
        const std::size_t count = entries_.size();
        for (std::size_t i = 0; i < count; ++i)
            if (entries_[i].IsLive()) entries_[i].takenBy = token;
        for (std::size_t i = 0; i < count && i < entries_.size(); ++i) {
            Entry& entry = entries_[i];
            if (entry.takenBy != token || !entry.callable) continue;
            const std::shared_ptr<const Listener> callable = std::move(entry.callable);
            (*callable)(args...);
        }
    }

private:
    struct Entry {
        ListenerId id = 0;
        // Empty once removed during a raise; the outermost raise drops the entry.
        std::shared_ptr<const Listener> callable;
        // Non-zero while a RaiseOnce owns the entry: no other raise calls it.
        std::uint64_t takenBy = 0;
        [[nodiscard]] bool IsLive() const { return callable != nullptr && takenBy == 0; }
    };

    // Holes are closed only when no raise is walking the entries; by then no RaiseOnce owns any.
    class RaiseScope {
    public:
        explicit RaiseScope(ListenerList& list) : list_(list) { ++list_.raiseDepth_; }
        ~RaiseScope() {
            if (--list_.raiseDepth_ == 0)
                std::erase_if(list_.entries_, [](const Entry& entry) { return !entry.IsLive(); });
        }
        RaiseScope(const RaiseScope&) = delete;
        RaiseScope& operator=(const RaiseScope&) = delete;

    private:
        ListenerList& list_;
    };

    [[nodiscard]] std::vector<Entry> LiveEntries() const {
        std::vector<Entry> live;
        for (const Entry& entry : entries_)
            if (entry.IsLive()) live.push_back(entry);
        return live;
    }

    std::vector<Entry> entries_;
    int raiseDepth_ = 0;
    std::uint64_t raiseOnceToken_ = 0;
    // Shared by every list of one signature, so ids moved in by Replace never collide.
    static inline std::atomic<ListenerId> nextId_{1};
};

}  // namespace engine
