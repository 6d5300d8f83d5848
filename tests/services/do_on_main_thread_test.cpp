/*
 * Exercises the queue that carries callbacks from other threads to the main thread, where a frame
 * tick runs them. The tests cover the order kept for each producer under contention, callbacks
 * that queue further callbacks, and the queue's holder living through a scene load. Each test
 * obtains the holder on the main thread before it queues anything.
 */
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "engine/frame_loop.h"
#include "engine/scene_manager.h"
#include "services/do_on_main_thread.h"
#include "tests/services/service_fixture.h"

namespace starhop {
namespace {

using DoOnMainThreadTest = testing::ServiceTest;

TEST_F(DoOnMainThreadTest, ManyThreadsAtOnceRunOnTheMainThreadInTheirOrder) {
    constexpr int kThreads = 8;
    constexpr int kTasks = 2000;
    DoOnMainThread::Instance().Initial();
    const auto mainThread = std::this_thread::get_id();
    std::vector<std::vector<int>> seen(kThreads);  // touched only by callbacks, on the main thread
    int offMain = 0;
    std::vector<std::thread> producers;
    for (int t = 0; t < kThreads; ++t) {
        producers.emplace_back([t, &seen, &offMain, mainThread] {
            for (int i = 0; i < kTasks; ++i) {
                // t and i are copied because the producer's loop moves on, and may have ended,
                // before the callback runs; seen and offMain are locals of the test and outlive
                // the producers.
                DoOnMainThread::QueueOnMainThread([t, i, &seen, &offMain, mainThread] {
                    seen[static_cast<std::size_t>(t)].push_back(i);
                    if (std::this_thread::get_id() != mainThread) ++offMain;
                });
            }
        });
    }
    std::size_t total = 0;
    const bool finished = testing::WaitFor([&] {
        engine::FrameLoop::Tick();  // drains while producers still queue
        // Counted afresh on each pass, since the lists keep growing; the target is 8 * 2000 =
        // 16000.
        total = 0;
        for (const auto& list : seen) total += list.size();
        return total == static_cast<std::size_t>(kThreads * kTasks);
    });
    // Joined before the fatal assertion, which would leave the test at once: destroying a thread
    // that is still joinable ends the process.
    for (std::thread& producer : producers) producer.join();
    ASSERT_TRUE(finished) << total;
    EXPECT_EQ(offMain, 0);
    for (const auto& list : seen) {
        ASSERT_EQ(list.size(), static_cast<std::size_t>(kTasks));
        // Order is checked within one producer's list only; how the eight producers interleave is
        // left open.
        for (int i = 0; i < kTasks; ++i) ASSERT_EQ(list[static_cast<std::size_t>(i)], i);
    }
}

TEST_F(DoOnMainThreadTest, ACallbackMayQueueMoreAndTheyRunInTheSameFrame) {
    DoOnMainThread::Instance().Initial();
    engine::FrameLoop::Tick();
    std::vector<std::string> order;
    DoOnMainThread::QueueOnMainThread([&] {
        order.push_back("first");
        DoOnMainThread::QueueOnMainThread([&] { order.push_back("queued by first"); });
    });
    DoOnMainThread::QueueOnMainThread([&] { order.push_back("second"); });
    EXPECT_TRUE(order.empty()) << "nothing runs before the next frame";
    engine::FrameLoop::Tick();
    // The nested callback joins the end of the queue while "first" runs, behind "second", and the
    // same tick goes on until the queue is empty.
    EXPECT_EQ(order, (std::vector<std::string>{"first", "second", "queued by first"}));
    EXPECT_EQ(DoOnMainThread::PendingCount(), 0u);
}

TEST_F(DoOnMainThreadTest, TheQueueHolderSurvivesASceneChange) {
    engine::SceneManager::Register("A", 0, [] {});
    engine::SceneManager::Register("B", 1, [] {});
    ASSERT_TRUE(engine::FrameLoop::Boot());
    DoOnMainThread& queue = DoOnMainThread::Instance();
    engine::FrameLoop::Tick();
    engine::SceneManager::LoadScene("B");
    engine::FrameLoop::RunFrames(2);
    ASSERT_EQ(engine::SceneManager::GetActiveScene().name, "B");
    EXPECT_TRUE(DoOnMainThread::IsInstanceValid());
    // Comparing addresses shows that the holder is still the same object and not a new one made on
    // demand after the load.
    EXPECT_EQ(&DoOnMainThread::Instance(), &queue);
    bool ran = false;
    DoOnMainThread::QueueOnMainThread([&] { ran = true; });
    engine::FrameLoop::Tick();
    EXPECT_TRUE(ran);
}

}  // namespace
}  // namespace starhop
