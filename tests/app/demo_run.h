#pragma once
#include <memory>

#include "app/app_mode.h"
#include "app/demo_scene.h"

namespace starhop {

// The default mode: runs the demo scene headless for --frames frames and prints one summary line.
[[nodiscard]] std::unique_ptr<AppMode> CreateDemoMode();

// Runs the demo as the mode does; the caller's engine is reset first and shut down after.
[[nodiscard]] DemoStats RunDemo(std::int64_t frames, std::uint64_t seed);

}  // namespace starhop
