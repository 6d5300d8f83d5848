#pragma once
// The one hand-over from worker threads to the main thread: a locked FIFO of callbacks, run in
// the order queued, one at a time with the lock released (a callback may queue more).
#include <atomic>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>

#include "services/singletons.h"

namespace starhop {

class DoOnMainThread : public ComponentSingleton<DoOnMainThread> {
public:
    // Any thread. Needs no live instance: the queue belongs to the process.
    static void QueueOnMainThread(std::function<void()> task);
    // Makes sure the live instance exists; call through Instance() on the main thread.
    void Initial() {}

    // Runs every queued callback, including those queued meanwhile. Main thread.
    static void HandleTasks();
    [[nodiscard]] static std::size_t PendingCount() { return count_.load(); }
    // Drops what is queued without running it (test isolation, process end).
    static void DiscardPending();

    void Start() override;
    void Update() override { HandleTasks(); }

private:
    static inline std::mutex lock_;
    static inline std::deque<std::function<void()>> tasks_;
    static inline std::atomic<std::size_t> count_{0};  // read without the lock
};

}  // namespace starhop
