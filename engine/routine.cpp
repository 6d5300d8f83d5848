/*
 * Runs coroutines as cooperative routines, kept in a table with one entry for each started
 * routine. Start runs a new one up to its first wait; what it waits for is noted in its entry, and
 * ResumeDue later resumes the entries whose wait is over. When routines nest, an entry's root is
 * the outermost frame and its leaf the one to resume next. Stopping only marks an entry; Compact
 * destroys the frames afterwards.
 */
#include "engine/routine.h"

#include <array>
#include <exception>
#include <new>
#include <string>

#include "engine/log.h"
#include "engine/time.h"

namespace engine {

namespace detail {
double GameTimeNow() { return Time::timeAsDouble(); }
double RealTimeNow() { return Time::realtimeAsDouble(); }

namespace {
// Coroutine frames come from size-classed free lists, so starting routines in a running level
// reuses memory instead of asking the heap each time.
constexpr std::size_t kClassSize = 64;
constexpr std::size_t kClasses = 32;  // frames up to 2 KiB are pooled
struct FramePool {
    std::array<std::vector<void*>, kClasses> free;
    ~FramePool() {
        for (auto& list : free)
            for (void* p : list) ::operator delete(p);
    }
};
FramePool& Pool() {
    static FramePool pool;
    return pool;
}
}  // namespace
}  // namespace detail

void* Routine::promise_type::operator new(std::size_t size) {
    // Rounds up to whole 64-byte classes: 100 bytes give (100 + 63) / 64 = 2, a 128-byte block.
    // operator delete must use the same sum, or a block would land in the wrong list.
    const std::size_t cls = (size + detail::kClassSize - 1) / detail::kClassSize;
    if (cls >= detail::kClasses) return ::operator new(size);
    auto& list = detail::Pool().free[cls];
    if (!list.empty()) {
        void* p = list.back();
        list.pop_back();
        return p;
    }
    return ::operator new(cls* detail::kClassSize);
}

void Routine::promise_type::operator delete(void* frame, std::size_t size) {
    const std::size_t cls = (size + detail::kClassSize - 1) / detail::kClassSize;
    if (cls >= detail::kClasses) {
        ::operator delete(frame);
        return;
    }
    detail::Pool().free[cls].push_back(frame);
}

void Routine::promise_type::unhandled_exception() {
    try {
        // Rethrown to get at its type. The exception stops here, and the routine goes on to its
        // final suspend point.
        throw;
    } catch (const std::exception& e) {
        LogError(std::string("routine ended by an exception: ") + e.what());
    } catch (...) {
        LogError("routine ended by an unknown exception");
    }
}

std::coroutine_handle<> Routine::FinalAwaiter::await_suspend(CoHandle finished) noexcept {
    // A finished child hands control straight to its parent, which becomes the frame to resume
    // next. A root has no parent, so control returns to RunEntry.
    if (CoHandle parent = finished.promise().parent) {
        Routines::SetLeaf(parent);
        return parent;
    }
    return std::noop_coroutine();
}

Routine& Routine::operator=(Routine&& other) noexcept {
    if (this != &other) {
        if (handle_) handle_.destroy();
        handle_ = other.handle_;
        other.handle_ = {};
    }
    return *this;
}

Routine::~Routine() {
    if (handle_) handle_.destroy();
}

RoutineHandle Routines::Start(Component* owner, Routine routine) {
    Routine::CoHandle root = routine.Release();
    if (!root) return {};
    Entry entry;
    entry.id = nextId_++;
    entry.root = root;
    entry.leaf = root;
    entry.owner = owner;
    entries_.push_back(std::move(entry));
    // Copied before the run, as the routine may start others and move the table.
    const RoutineHandle handle{entries_.back().id};
    RunEntry(entries_.size() - 1);
    // Inside another routine the table must not shift, since RunEntry still holds an index into
    // it.
    if (depth_ == 0) Compact();
    return handle;
}

void Routines::RunEntry(std::size_t index) {
    // Start can be called from a running routine, so the outer index is put back afterwards.
    const std::size_t saved = current_;
    current_ = index;
    ++depth_;
    Routine::CoHandle leaf = entries_[index].leaf;
    // Cleared so that an old wait does not outlive this run; an entry left at None is due in the
    // next frame.
    entries_[index].wait = WaitKind::None;
    leaf.resume();
    --depth_;
    Entry& entry = entries_[index];  // the vector may have grown while the routine ran
    entry.suspendedFrame = Time::frameCount();
    if (entry.root.done()) entry.stopped = true;
    current_ = saved;
}

void Routines::SetWait(WaitKind kind, double until) {
    if (current_ >= entries_.size()) return;
    entries_[current_].wait = kind;
    entries_[current_].until = until;
}

void Routines::SetCondition(std::function<bool()> condition) {
    if (current_ >= entries_.size()) return;
    entries_[current_].wait = WaitKind::Condition;
    entries_[current_].condition = std::move(condition);
}

void Routines::SetLeaf(Routine::CoHandle leaf) {
    if (current_ < entries_.size()) entries_[current_].leaf = leaf;
}

void Routines::Stop(RoutineHandle handle) {
    for (Entry& entry : entries_) {
        // Only marked here, because a routine may stop itself while its frame is still executing.
        if (entry.id == handle.id) entry.stopped = true;
    }
    if (depth_ == 0) Compact();
}

void Routines::StopAllOwnedBy(const Component* owner) {
    if (owner == nullptr) return;
    for (Entry& entry : entries_) {
        if (entry.owner == owner) entry.stopped = true;
    }
    if (depth_ == 0) Compact();
}

bool Routines::IsRunning(RoutineHandle handle) {
    for (const Entry& entry : entries_) {
        if (entry.id == handle.id) return !entry.stopped;
    }
    return false;
}

std::size_t Routines::Count() {
    std::size_t n = 0;
    for (const Entry& entry : entries_) n += entry.stopped ? 0 : 1;
    return n;
}

void Routines::ResumeDue() {
    const std::int64_t frame = Time::frameCount();
    const double gameNow = Time::timeAsDouble();
    const double realNow = Time::realtimeAsDouble();
    constexpr double kEpsilon = 1e-6;           // fixed steps of 1/60 s do not add up exactly
    const std::size_t count = entries_.size();  // routines started now wait for the next pass
    for (std::size_t i = 0; i < count; ++i) {
        Entry& entry = entries_[i];
        // A routine that already ran in this frame, also through Start, waits for a later one.
        if (entry.stopped || entry.suspendedFrame >= frame) continue;
        bool due = false;
        switch (entry.wait) {
            case WaitKind::None:
            case WaitKind::Frame: due = true; break;
            // For a target of 1.0, a clock at 0.9999995 is already due, instead of one frame late.
            case WaitKind::GameTime: due = gameNow + kEpsilon >= entry.until; break;
            case WaitKind::RealTime: due = realNow + kEpsilon >= entry.until; break;
            case WaitKind::Condition: due = !entry.condition || entry.condition(); break;
        }
        if (due) RunEntry(i);
    }
    Compact();
}

void Routines::Compact() {
    if (compacting_) return;  // a frame's destructors may stop routines of their own
    compacting_ = true;
    std::size_t out = 0;
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        if (entries_[i].stopped) {
            // Child routines held in the root's frame go with it, through ~Routine.
            entries_[i].root.destroy();
            continue;
        }
        // Live entries slide down over the gaps and keep their order.
        if (out != i) entries_[out] = std::move(entries_[i]);
        ++out;
    }
    entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(out), entries_.end());
    compacting_ = false;
}

void Routines::Clear() {
    for (Entry& entry : entries_) entry.stopped = true;
    Compact();
}

}  // namespace engine
