#pragma once
// The level tests' fixture and a vector comparison.
#include <gtest/gtest.h>

#include "engine/math.h"
#include "tests/support/engine_test.h"

namespace starhop::leveltest {

using LevelTest = engine::testing::EngineTest;

inline void ExpectNear(engine::Vector3 actual, engine::Vector3 expected, float tolerance = 1e-4f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

}  // namespace starhop::leveltest
