/*
 * Checks how coroutines owned by a component are started, resumed and ended by the frame loop. A
 * test component offers small routines that note the frame number whenever they go on, so a test
 * compares those numbers with the frames it ran. Waits on game time, on real time and for the next
 * frame are covered, as are nested routines, owners that go away, stopping by handle and
 * exceptions.
 */
#include <string>
#include <vector>

#include "engine/game_object.h"
#include "engine/log.h"
#include "engine/routine.h"
#include "engine/time.h"
#include "tests/support/engine_test.h"

namespace {

using engine::FrameLoop;
using engine::GameObject;
using engine::Time;

// The routines are member functions and write to this object after each wait, which is why they
// must not go on once their owner is destroyed.
struct Runner : engine::Component {
    std::vector<std::int64_t> resumedFrames;
    engine::Routine WaitGame(float seconds) {
        co_await engine::WaitForSeconds{seconds};
        resumedFrames.push_back(Time::frameCount());
    }
    engine::Routine WaitReal(float seconds) {
        co_await engine::WaitForSecondsRealtime{seconds};
        resumedFrames.push_back(Time::frameCount());
    }
    engine::Routine Frames(int n) {
        for (int i = 0; i < n; ++i) {
            co_await engine::NextFrame{};
            resumedFrames.push_back(Time::frameCount());
        }
    }
    // The -1 is no frame number; it marks the child's end within the parent's list.
    engine::Routine Child() {
        co_await engine::WaitForSeconds{0.5f};
        resumedFrames.push_back(-1);
    }
    engine::Routine Parent() {
        resumedFrames.push_back(Time::frameCount());
        co_await Child();
        resumedFrames.push_back(Time::frameCount());
    }
    // Waits first, so the exception is thrown while the frame loop resumes the routine and not
    // inside StartRoutine.
    engine::Routine Throws() {
        co_await engine::NextFrame{};
        throw std::runtime_error("boom");
    }
};

class RoutineTest : public EngineTest {};

TEST_F(RoutineTest, WaitsResumeOnTheRightFrameOfTheFixedClock) {
    struct Case {
        float seconds;
        std::int64_t frames;  // frames after the start frame
    };
    // At 60 frames a second 0.1 s is 6 frames. A wait of 0 s still ends on the next frame and not
    // at once, just like one of exactly 1/60 s.
    for (const Case c : {Case{2.0f, 120}, Case{0.1f, 6}, Case{0.0f, 1}, Case{1.0f / 60.0f, 1}, Case{0.5f, 30}}) {
        FrameLoop::Reset();
        auto& runner = GameObject::Create("r").AddComponent<Runner>();
        FrameLoop::Tick();
        const std::int64_t startFrame = Time::frameCount();
        runner.StartRoutine(runner.WaitGame(c.seconds));
        // The five extra frames would reveal a second resume.
        FrameLoop::RunFrames(c.frames + 5);
        ASSERT_EQ(runner.resumedFrames.size(), 1u) << c.seconds;
        EXPECT_EQ(runner.resumedFrames[0] - startFrame, c.frames) << c.seconds << " s";
    }
}

TEST_F(RoutineTest, NextFrameResumesOncePerFrameAndNestedRoutinesRunToTheirEnd) {
    auto& runner = GameObject::Create("r").AddComponent<Runner>();
    runner.StartRoutine(runner.Frames(3));
    FrameLoop::RunFrames(5);
    EXPECT_EQ(runner.resumedFrames, (std::vector<std::int64_t>{1, 2, 3}));
    runner.resumedFrames.clear();
    runner.StartRoutine(runner.Parent());
    FrameLoop::RunFrames(40);
    // Parent runs up to its first wait inside StartRoutine, so it notes frame 5, the current one.
    // The child's 0.5 s take 30 frames, and the parent goes on in the same frame in which the
    // child ends, 35.
    EXPECT_EQ(runner.resumedFrames, (std::vector<std::int64_t>{5, -1, 35}));
    EXPECT_EQ(engine::Routines::Count(), 0u);
}

TEST_F(RoutineTest, DeactivatedOrDestroyedOwnersNeverResume) {
    auto& a = GameObject::Create("a").AddComponent<Runner>();
    auto& b = GameObject::Create("b").AddComponent<Runner>();
    a.StartRoutine(a.WaitGame(1.0f));
    b.StartRoutine(b.WaitGame(1.0f));
    FrameLoop::RunFrames(10);
    // Switching off ends the routine for good and does not pause it: 50 frames of the wait were
    // left, and the 100 frames after the owner is back bring no resume.
    a.gameObject().SetActive(false);
    engine::Destroy(b.gameObject());
    FrameLoop::RunFrames(100);
    a.gameObject().SetActive(true);
    FrameLoop::RunFrames(100);
    EXPECT_TRUE(a.resumedFrames.empty());
    EXPECT_EQ(engine::Routines::Count(), 0u);
}

TEST_F(RoutineTest, InactiveOwnerCannotStartAndStopThroughHandle) {
    auto& runner = GameObject::Create("r").AddComponent<Runner>();
    runner.gameObject().SetActive(false);
    // The handle is the caller's sign that nothing was started.
    EXPECT_FALSE(runner.StartRoutine(runner.WaitGame(0.1f)).IsValid());
    runner.gameObject().SetActive(true);
    const engine::RoutineHandle handle = runner.StartRoutine(runner.WaitGame(0.1f));
    EXPECT_TRUE(engine::Routines::IsRunning(handle));
    runner.StopRoutine(handle);
    EXPECT_FALSE(engine::Routines::IsRunning(handle));
    // The wait would have ended after 6 frames.
    FrameLoop::RunFrames(20);
    EXPECT_TRUE(runner.resumedFrames.empty());
}

TEST_F(RoutineTest, RealTimeWaitsRunWhileTheGameIsSuspended) {
    auto& runner = GameObject::Create("r").AddComponent<Runner>();
    runner.StartRoutine(runner.WaitGame(1.0f));
    runner.StartRoutine(runner.WaitReal(1.0f));
    FrameLoop::SetSuspended(true);
    FrameLoop::RunFrames(30);
    FrameLoop::SetSuspended(false);
    // Now 61 frames have passed in real time but just 31 in game time. Suspended frames still
    // raise the frame count, so the real-time wait ends at 60 and the game-time wait at 30 + 60 =
    // 90.
    FrameLoop::RunFrames(31);
    ASSERT_EQ(runner.resumedFrames.size(), 1u) << "only the real-time wait is over";
    EXPECT_EQ(runner.resumedFrames[0], 60) << "real time went on during the 30 suspended frames";
    FrameLoop::RunFrames(30);
    ASSERT_EQ(runner.resumedFrames.size(), 2u);
    EXPECT_EQ(runner.resumedFrames[1], 90) << "game time stood still while suspended";
}

TEST_F(RoutineTest, AnExceptionEndsTheRoutineWithALogLine) {
    auto& runner = GameObject::Create("r").AddComponent<Runner>();
    engine::LogCapture log;
    runner.StartRoutine(runner.Throws());
    FrameLoop::RunFrames(3);
    EXPECT_TRUE(log.Contains("routine ended by an exception: boom"));
    // The failed routine is removed as well as logged, and the frames after it run on.
    EXPECT_EQ(engine::Routines::Count(), 0u);
}

}  // namespace
