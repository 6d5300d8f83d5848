#pragma once
// The one fixture base of every test executable: a blank engine on the fixed 1/60 s clock, quiet
// logs, and a data folder of the test's own that is removed with everything in it afterwards.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

#include "engine/frame_loop.h"
#include "engine/input.h"
#include "engine/log.h"
#include "engine/paths.h"
#include "engine/player_prefs.h"
#include "tests/support/temp_folder.h"

namespace engine::testing {

class EngineTest : public ::testing::Test {
protected:
    void SetUp() override {
        FrameLoop::Reset();
        // A test that sets another window shape must not hand it to the next test.
        Screen::SetSize(1080, 1920);
        SetLogToStderr(false);
        SetDataDirOverride(folder_.path());
    }
    void TearDown() override {
        FrameLoop::Reset();
        PlayerPrefs::Reset();
        SetDataDirOverride({});
        SetDataDirDisabled(false);
        SetLogToStderr(true);
    }

    static void Frames(std::int64_t count) { FrameLoop::RunFrames(count); }
    // Whole frames of the fixed clock, rounded to the nearest.
    static void Seconds(double seconds) { Frames(std::llround(seconds * 60.0)); }

    TempFolder folder_;
};

}  // namespace engine::testing

using engine::testing::EngineTest;
