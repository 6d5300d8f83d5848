/*
 * Passes callbacks through a locked deque, with an atomic count that lets an idle frame skip the
 * lock.
 */
#include "services/do_on_main_thread.h"

#include "engine/game_object.h"

namespace starhop {

void DoOnMainThread::QueueOnMainThread(std::function<void()> task) {
    std::lock_guard guard(lock_);
    tasks_.push_back(std::move(task));
    count_.store(tasks_.size());
}

void DoOnMainThread::HandleTasks() {
    while (count_.load() > 0) {
        std::function<void()> task;
        {
            std::lock_guard guard(lock_);
            if (!tasks_.empty()) {
                task = std::move(tasks_.front());
                tasks_.pop_front();
            }
            count_.store(tasks_.size());
        }
        if (task) task();
    }
}

void DoOnMainThread::DiscardPending() {
    // Declared before the guard, so it is destroyed after the lock is released; a callback's
    // captured objects may then queue work without deadlock.
    std::deque<std::function<void()>> dropped;
    std::lock_guard guard(lock_);
    dropped.swap(tasks_);
    count_.store(0);
}

void DoOnMainThread::Start() { engine::DontDestroyOnLoad(gameObject()); }

}  // namespace starhop
