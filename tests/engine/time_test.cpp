/*
 * Steps the frame loop with a fixed clock and checks how each tick feeds the frame count, game
 * time and real time. Game time can fall behind, because long frames are cut and suspended frames
 * add nothing to it, while real time takes every frame in full.
 */
#include <memory>

#include "engine/time.h"
#include "tests/support/engine_test.h"

namespace {

using engine::FrameLoop;
using engine::Time;

class TimeTest : public EngineTest {};

TEST_F(TimeTest, FixedClockAdvancesFrameGameAndRealTimeTogether) {
    FrameLoop::RunFrames(60);
    EXPECT_EQ(Time::frameCount(), 60);
    EXPECT_FLOAT_EQ(Time::deltaTime(), 1.0f / 60.0f);
    EXPECT_FLOAT_EQ(Time::unscaledDeltaTime(), 1.0f / 60.0f);
    EXPECT_NEAR(Time::timeAsDouble(), 1.0, 1e-9);
    EXPECT_NEAR(Time::realtimeAsDouble(), 1.0, 1e-9);
}

TEST_F(TimeTest, ALongFrameIsCutForGameTimeButNotForRealTime) {
    FrameLoop::SetClock(std::make_unique<engine::FixedStepClock>(0.25));
    FrameLoop::Tick();
    EXPECT_NEAR(Time::deltaTime(), Time::kMaxFrameSeconds, 1e-6);
    EXPECT_NEAR(Time::timeAsDouble(), Time::kMaxFrameSeconds, 1e-9) << "a stall does not teleport the game";
    EXPECT_NEAR(Time::realtimeAsDouble(), 0.25, 1e-9);
}

// Twelve frames of 1/60 s make 0.2 s of real time, but only the six before the suspension count as
// game time, 0.1 s.
TEST_F(TimeTest, SuspendedFramesCountRealTimeOnly) {
    FrameLoop::RunFrames(6);
    FrameLoop::SetSuspended(true);
    FrameLoop::RunFrames(6);
    EXPECT_EQ(Time::deltaTime(), 0.0f);
    EXPECT_EQ(Time::frameCount(), 12);
    EXPECT_NEAR(Time::timeAsDouble(), 0.1, 1e-9);
    EXPECT_NEAR(Time::realtimeAsDouble(), 0.2, 1e-9);
}

}  // namespace
