#pragma once
// A blank engine on the fixed 1/60 s clock for every level test.
#include <gtest/gtest.h>

#include <cstdint>

#include "engine/frame_loop.h"
#include "engine/log.h"
#include "engine/math.h"

namespace starhop::leveltest {

class LevelTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::FrameLoop::Reset();
        engine::SetLogToStderr(false);
    }
    void TearDown() override {
        engine::FrameLoop::Reset();
        engine::SetLogToStderr(true);
    }
    static void Frames(std::int64_t n) { engine::FrameLoop::RunFrames(n); }
    static void Seconds(double s) { engine::FrameLoop::RunFrames(static_cast<std::int64_t>(s * 60.0 + 0.5)); }
};

inline void ExpectNear(engine::Vector3 actual, engine::Vector3 expected, float tolerance = 1e-4f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

}  // namespace starhop::leveltest
