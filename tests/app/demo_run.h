#pragma once
// The engine demo run headless: routines, tweens, animation, music and a button on the fixed
// clock, driven by scripted taps.
#include <cstdint>

#include "tests/app/demo_scene.h"

namespace starhop {

// Runs the demo; the caller's engine is reset first and shut down after.
[[nodiscard]] DemoStats RunDemo(std::int64_t frames, std::uint64_t seed);

}  // namespace starhop
