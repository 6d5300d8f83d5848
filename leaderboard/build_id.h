#pragma once
// The build id every run records: the version and a digest of the sources and level files that
// decide how a run plays out. Two builds of the same code (desktop, browser, server) share it; a
// change to the level's rules changes it, and the score server verifies runs of its own build only.
#include <string_view>

namespace starhop {

[[nodiscard]] std::string_view SimulationBuildId();

}  // namespace starhop
