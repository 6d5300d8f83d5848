#pragma once
// A small scene that exercises the engine headless: hopping objects driven by routines and jump
// tweens, spinners, an animated dancer, looping music, a camera that follows and a button that
// a scripted tap presses.
#include <cstdint>
#include <string>

namespace starhop {

struct DemoStats {
    std::int64_t frames = 0;
    std::uint64_t seed = 0;
    int objects = 0;
    std::int64_t routinesResumed = 0;
    std::int64_t tweensStarted = 0;
    std::int64_t tweensCompleted = 0;
    int tweensActive = 0;
    std::int64_t clipEnds = 0;
    std::int64_t clicks = 0;
    double musicTime = 0;
    std::uint64_t checksum = 0;
};

// Registers the demo as the scene with build index 0; its objects count into `stats`.
void RegisterDemoScene(DemoStats& stats);
// Where the demo's button sits, for scripted taps.
[[nodiscard]] float DemoButtonX();
[[nodiscard]] float DemoButtonY();

// FNV-1a over the bits of every live object's world position, in creation order.
[[nodiscard]] std::uint64_t PositionsChecksum();
[[nodiscard]] std::string FormatSummary(const DemoStats& stats);

}  // namespace starhop
