#pragma once
// Delayed routines: C++20 coroutines owned by a component and resumed by the frame loop on the
// main thread.
//
//   engine::Routine Blink() {
//       co_await engine::WaitForSeconds{2.0f};   // game time
//       co_await engine::WaitForSecondsRealtime{1.0f};
//       co_await engine::NextFrame{};
//       co_await OtherRoutine();                 // runs a nested routine to its end
//   }
//   auto handle = component.StartRoutine(Blink());
//   component.StopRoutine(handle);
//
// A routine runs at once up to its first wait. A wait never ends in the frame it began in.
// Deactivating or destroying the owner ends its routines; their frames are freed.
#include <coroutine>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "engine/handle.h"

namespace engine {

class Component;

struct WaitForSeconds {
    float seconds = 0;
};
struct WaitForSecondsRealtime {
    float seconds = 0;
};
struct NextFrame {};
struct WaitUntil {
    std::function<bool()> condition;
};

struct RoutineHandle {
    std::uint64_t id = 0;
    [[nodiscard]] bool IsValid() const { return id != 0; }
    bool operator==(const RoutineHandle&) const = default;
};

class Routine {
public:
    struct promise_type;
    using CoHandle = std::coroutine_handle<promise_type>;

    struct FinalAwaiter {
        [[nodiscard]] bool await_ready() const noexcept { return false; }
        std::coroutine_handle<> await_suspend(CoHandle finished) noexcept;
        void await_resume() const noexcept {}
    };

    struct promise_type {
        CoHandle parent;  // the routine awaiting this one, if nested

        Routine get_return_object() { return Routine(CoHandle::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        FinalAwaiter final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception();

        static void* operator new(std::size_t size);
        static void operator delete(void* frame, std::size_t size);

        auto await_transform(WaitForSeconds wait);
        auto await_transform(WaitForSecondsRealtime wait);
        auto await_transform(NextFrame wait);
        auto await_transform(WaitUntil wait);
        auto await_transform(Routine&& child);
    };

    Routine() = default;
    Routine(Routine&& other) noexcept : handle_(other.handle_) { other.handle_ = {}; }
    Routine& operator=(Routine&& other) noexcept;
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine();

    // Hands the coroutine frame over to the caller (the scheduler).
    CoHandle Release() {
        CoHandle h = handle_;
        handle_ = {};
        return h;
    }

private:
    explicit Routine(CoHandle handle) : handle_(handle) {}
    CoHandle handle_;
};

// The scheduler. The frame loop calls ResumeDue once a frame; components call Start and Stop.
class Routines {
public:
    static RoutineHandle Start(Component* owner, Routine routine);
    static void Stop(RoutineHandle handle);
    static void StopAllOwnedBy(const Component* owner);
    static void ResumeDue();
    static void Clear();
    [[nodiscard]] static bool IsRunning(RoutineHandle handle);
    [[nodiscard]] static std::size_t Count();

    // Used by the awaiters of the current routine.
    enum class WaitKind { None, GameTime, RealTime, Frame, Condition };
    static void SetWait(WaitKind kind, double until);
    static void SetCondition(std::function<bool()> condition);
    static void SetLeaf(Routine::CoHandle leaf);

private:
    struct Entry {
        std::uint64_t id = 0;
        Routine::CoHandle root;
        Routine::CoHandle leaf;
        Component* owner = nullptr;
        WaitKind wait = WaitKind::None;
        double until = 0;
        std::int64_t suspendedFrame = 0;
        std::function<bool()> condition;
        bool stopped = false;
    };
    static void RunEntry(std::size_t index);
    static void Compact();

    static inline std::vector<Entry> entries_;
    static inline std::uint64_t nextId_ = 1;
    static inline std::size_t current_ = static_cast<std::size_t>(-1);
    static inline int depth_ = 0;
    static inline bool compacting_ = false;
};

namespace detail {
struct SimpleWait {
    Routines::WaitKind kind;
    double until;
    [[nodiscard]] bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<>) const { Routines::SetWait(kind, until); }
    void await_resume() const noexcept {}
};
struct ConditionWait {
    std::function<bool()> condition;
    [[nodiscard]] bool await_ready() const { return condition && condition(); }
    void await_suspend(std::coroutine_handle<>) { Routines::SetCondition(std::move(condition)); }
    void await_resume() const noexcept {}
};
struct ChildWait {
    Routine::CoHandle child;
    ~ChildWait() {
        if (child) child.destroy();
    }
    ChildWait(Routine::CoHandle c) : child(c) {}  // NOLINT(google-explicit-constructor)
    ChildWait(const ChildWait&) = delete;
    ChildWait& operator=(const ChildWait&) = delete;
    [[nodiscard]] bool await_ready() const noexcept { return !child; }
    std::coroutine_handle<> await_suspend(Routine::CoHandle parent) {
        child.promise().parent = parent;
        Routines::SetLeaf(child);
        return child;
    }
    void await_resume() const noexcept {}
};
double GameTimeNow();
double RealTimeNow();
}  // namespace detail

inline auto Routine::promise_type::await_transform(WaitForSeconds wait) {
    return detail::SimpleWait{Routines::WaitKind::GameTime, detail::GameTimeNow() + wait.seconds};
}
inline auto Routine::promise_type::await_transform(WaitForSecondsRealtime wait) {
    return detail::SimpleWait{Routines::WaitKind::RealTime, detail::RealTimeNow() + wait.seconds};
}
inline auto Routine::promise_type::await_transform(NextFrame) {
    return detail::SimpleWait{Routines::WaitKind::Frame, 0};
}
inline auto Routine::promise_type::await_transform(WaitUntil wait) {
    return detail::ConditionWait{std::move(wait.condition)};
}
inline auto Routine::promise_type::await_transform(Routine&& child) { return detail::ChildWait{child.Release()}; }

}  // namespace engine
