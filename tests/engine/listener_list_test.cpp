// The one re-entrancy rule of listener lists, checked through each face they wear: a widget's
// UIEvent, the argument-free list of the ad callbacks and the one-argument service callbacks.
#include "engine/listener_list.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <utility>

#include "engine/ui_event.h"

namespace {

using engine::ListenerId;
using engine::ListenerList;
using Callback = std::function<void()>;

// One way to drive each kind of list with argument-free callbacks.
template <class List>
struct Face;

template <>
struct Face<engine::UIEvent> {
    // UIEvent's Add returns no id and this face has no RaiseOnce, so tests that need either are
    // typed on ListFaces instead.
    static void Add(engine::UIEvent& list, Callback callback) { list.AddListener(std::move(callback)); }
    static void Clear(engine::UIEvent& list) { list.RemoveAllListeners(); }
    static void Raise(engine::UIEvent& list) { list.Invoke(); }
    [[nodiscard]] static std::size_t Count(const engine::UIEvent& list) { return list.listenerCount(); }
};

template <class... Args>
struct Face<ListenerList<Args...>> {
    using List = ListenerList<Args...>;
    static ListenerId Add(List& list, Callback callback) {
        // An empty callback goes on as nullptr. Wrapped in the lambda below it would look like a
        // real listener to the list, and calling it would throw std::bad_function_call.
        if (!callback) return list.Add(nullptr);
        return list.Add([callback = std::move(callback)](Args...) { callback(); });
    }
    static void Clear(List& list) { list.Clear(); }
    // Args{}... value-initialises one argument per parameter type: ListenerList<bool> is raised
    // with false, ListenerList<> with nothing.
    static void Raise(List& list) { list.Raise(Args{}...); }
    static void RaiseOnce(List& list) { list.RaiseOnce(Args{}...); }
    [[nodiscard]] static std::size_t Count(const List& list) { return list.Count(); }
};

template <class List>
class ListenerRule : public ::testing::Test {
public:
    List list_;
    std::string trace_;
    // A listener that writes `mark` to the trace and then does `then`.
    Callback Mark(char mark, Callback then = {}) {
        // The mark goes down before `then` runs, so a listener that raises the list again shows up
        // ahead of whatever the nested raise writes.
        return [this, mark, then = std::move(then)] {
            trace_ += mark;
            if (then) then();
        };
    }
};

using AllFaces = ::testing::Types<engine::UIEvent, ListenerList<>, ListenerList<bool>>;
TYPED_TEST_SUITE(ListenerRule, AllFaces);

TYPED_TEST(ListenerRule, ListenersRunInOrderAndAnEmptyFunctionAddsNothing) {
    using F = Face<TypeParam>;
    // Raising a list with no listeners must write nothing, or the final "ab" would not match.
    F::Raise(this->list_);
    F::Add(this->list_, this->Mark('a'));
    F::Add(this->list_, nullptr);
    F::Add(this->list_, this->Mark('b'));
    EXPECT_EQ(F::Count(this->list_), 2U);
    F::Raise(this->list_);
    EXPECT_EQ(this->trace_, "ab");
}

TYPED_TEST(ListenerRule, ListenerAddedDuringARaiseIsFirstCalledByTheNext) {
    using F = Face<TypeParam>;
    int added = 0;
    F::Add(this->list_, this->Mark('a', [&] {
        // The first raise runs 'a' alone and queues 100 counters. The second runs 'a' and those
        // 100, while the 100 that 'a' adds this time wait for a third raise, hence 100 and not
        // 200.
        for (int i = 0; i < 100; ++i) F::Add(this->list_, [&] { ++added; });  // the entries move
    }));
    F::Raise(this->list_);
    EXPECT_EQ(added, 0);
    F::Raise(this->list_);
    EXPECT_EQ(added, 100);
    EXPECT_EQ(this->trace_, "aa");
}

TYPED_TEST(ListenerRule, ClearDuringARaiseCallsNoneOfTheClearedAndKeepsTheRunningOneAlive) {
    using F = Face<TypeParam>;
    auto token = std::make_shared<int>(0);
    // Once `token` has moved into the closure, the callable is its sole owner, so `watch` expires
    // exactly when the list lets that callable go.
    const std::weak_ptr<int> watch = token;
    bool aliveAfterClear = false;
    F::Add(this->list_, this->Mark('a', [&, token = std::move(token)] {
        F::Clear(this->list_);
        // `token` is read from the running closure's own captures. Had Clear destroyed the
        // callable at once, this would read freed memory, so the list has to hold it until the
        // call returns.
        aliveAfterClear = !watch.expired() && *token == 0;
    }));
    F::Add(this->list_, this->Mark('b'));
    F::Raise(this->list_);
    EXPECT_EQ(this->trace_, "a") << "a cleared listener's owner may be gone";
    EXPECT_TRUE(aliveAfterClear);
    EXPECT_TRUE(watch.expired()) << "the cleared callable is released once the raise ends";
    EXPECT_EQ(F::Count(this->list_), 0U);
    F::Raise(this->list_);
    EXPECT_EQ(this->trace_, "a");
}

TYPED_TEST(ListenerRule, ReplaceDuringARaiseCallsTheNewListenerNextTime) {
    using F = Face<TypeParam>;
    F::Add(this->list_, this->Mark('a', [this] {
        F::Clear(this->list_);
        F::Add(this->list_, this->Mark('r'));
    }));
    F::Add(this->list_, this->Mark('b'));
    // 'a' clears itself and 'b' and then adds 'r'. 'b' is skipped because it was cleared and 'r'
    // because it arrived during the raise, so the trace is "a" and the one listener left is 'r'.
    F::Raise(this->list_);
    EXPECT_EQ(this->trace_, "a");
    EXPECT_EQ(F::Count(this->list_), 1U);
    F::Raise(this->list_);
    EXPECT_EQ(this->trace_, "ar");
}

TYPED_TEST(ListenerRule, NestedRaiseCallsEachListenerOncePerRaiseAndItsClearHoldsOutside) {
    using F = Face<TypeParam>;
    int depth = 0;
    F::Add(this->list_, this->Mark('a', [&] {
        // The counter lets just the first call nest. Outer 'a' raises again, inner 'a' marks and
        // returns, inner 'b' marks and clears the list, and the outer raise then finds 'b' gone:
        // "aab".
        if (depth++ == 0) F::Raise(this->list_);
    }));
    F::Add(this->list_, this->Mark('b', [this] { F::Clear(this->list_); }));
    F::Raise(this->list_);
    EXPECT_EQ(this->trace_, "aab") << "the outer raise must not call b after the inner raise cleared it";
    // Added after both raises have ended, 'c' must be an ordinary listener: a clear made inside
    // the nested raise may not leak into later additions or raises.
    F::Add(this->list_, this->Mark('c'));
    F::Raise(this->list_);
    EXPECT_EQ(this->trace_, "aabc");
    EXPECT_EQ(F::Count(this->list_), 1U);
}

// Removal by id and RaiseOnce belong to the lists behind the ad and service callbacks.
template <class List>
class ListenerIdRule : public ListenerRule<List> {};
using ListFaces = ::testing::Types<ListenerList<>, ListenerList<bool>>;
TYPED_TEST_SUITE(ListenerIdRule, ListFaces);

TYPED_TEST(ListenerIdRule, ListenerRemovedDuringARaiseIsNotCalledAfterwards) {
    using F = Face<TypeParam>;
    // Both ids are captured by reference because they are not known until Add returns. The
    // listener reads them when raised, by which time both are set.
    ListenerId self = 0;
    ListenerId later = 0;
    self = F::Add(this->list_, this->Mark('a', [&] {
        this->list_.Remove(later);
        this->list_.Remove(self);
    }));
    later = F::Add(this->list_, this->Mark('b'));
    F::Add(this->list_, this->Mark('c'));
    EXPECT_NE(self, later);
    // 'a' removes the waiting 'b' and then itself while still running. 'c' comes after the two
    // removed entries and must not be skipped, so the trace is "ac", and the next raise adds just
    // another 'c'.
    F::Raise(this->list_);
    EXPECT_EQ(this->trace_, "ac");
    F::Raise(this->list_);
    EXPECT_EQ(this->trace_, "acc");
    this->list_.Remove(0);  // the id of "nothing added" removes nothing
    // Removing an id a second time is harmless too: 'c' stays, so the count is 1.
    this->list_.Remove(later);
    EXPECT_EQ(F::Count(this->list_), 1U);
}

TYPED_TEST(ListenerIdRule, RaiseOnce) {
    using F = Face<TypeParam>;
    struct Case {
        const char* name;
        // What the first of two listeners, 'a' and then 'b', does when RaiseOnce calls it.
        std::function<void(TestFixture&)> firstDoes;
        // In the 'n' row, RaiseOnce writes "ab" and leaves 'n', which the following Raise then
        // calls: "abn".
        std::string trace;           // after RaiseOnce and then a Raise
        std::size_t countAfterOnce;  // listeners left by RaiseOnce
    };
    // The rows differ in what 'a' does in the middle of RaiseOnce. In the nested raise row the
    // list already counts as empty for the inner call, so 'b' is still called once, by the outer
    // one, and the trace is "ab" rather than "abb".
    const Case cases[] = {
        {"calls each once and empties the list", [](TestFixture&) {}, "ab", 0},
        {"keeps a listener added from inside the call", [](TestFixture& t) { F::Add(t.list_, t.Mark('n')); }, "abn", 1},
        {"a nested raise calls none of the listeners taken", [](TestFixture& t) { F::Raise(t.list_); }, "ab", 0},
        {"a clear stops the rest", [](TestFixture& t) { F::Clear(t.list_); }, "a", 0},
        {"a replacement survives the clear",
         [](TestFixture& t) {
             F::Clear(t.list_);
             F::Add(t.list_, t.Mark('r'));
         },
         "ar", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // All rows share one fixture, and a row may leave 'n' or 'r' behind, so the list and the
        // trace start afresh here.
        this->list_.Clear();
        this->trace_.clear();
        F::Add(this->list_, this->Mark('a', [this, &c] { c.firstDoes(*this); }));
        F::Add(this->list_, this->Mark('b'));
        F::RaiseOnce(this->list_);
        EXPECT_EQ(F::Count(this->list_), c.countAfterOnce);
        // The plain Raise shows which listeners outlived RaiseOnce: one that was taken and called
        // must not write its mark again.
        F::Raise(this->list_);
        EXPECT_EQ(this->trace_, c.trace);
    }
}

TEST(ListenerList, CopiesShareCallablesAndKeepTheirOwnMembership) {
    ListenerList<int> list;
    int sum = 0;
    list.Add([&sum](int value) { sum += value; });
    ListenerList<int> copy = list;
    // Clearing the source must not empty the copy, whose listener still adds to the same `sum`: 0
    // + 2 = 2.
    list.Clear();
    copy.Raise(2);
    EXPECT_EQ(sum, 2);
    list = copy;
    // The same holds the other way round after copy assignment: `list` keeps its listener when
    // `copy` is cleared, so 2 + 3 = 5. The move then carries the listener over, and 5 + 4 = 9.
    copy.Clear();
    list.Raise(3);
    EXPECT_EQ(sum, 5);
    ListenerList<int> moved = std::move(list);
    moved.Raise(4);
    EXPECT_EQ(sum, 9);
}

}  // namespace
