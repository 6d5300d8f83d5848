#pragma once
#include <gtest/gtest.h>

#include "engine/frame_loop.h"

// A blank engine on the fixed 1/60 s clock for every test.
class EngineTest : public ::testing::Test {
protected:
    void SetUp() override { engine::FrameLoop::Reset(); }
    void TearDown() override { engine::FrameLoop::Reset(); }
};
