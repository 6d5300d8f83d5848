#pragma once
// How the window paces its frames: a cap on frames a second and whether to wait for the
// display's refresh. The settings panel changes them while the game runs; the desktop window
// applies a change on its next frame. Headless runs ignore them (the fixed clock).
#include <cstdint>

namespace engine {

class FramePacing {
public:
    // 0: no cap beyond VSync.
    [[nodiscard]] static int frameRateCap() { return cap_; }
    [[nodiscard]] static bool vsync() { return vsync_; }
    static void Set(int frameRateCap, bool vsync) {
        if (cap_ == frameRateCap && vsync_ == vsync) return;
        cap_ = frameRateCap;
        vsync_ = vsync;
        ++changes_;
    }
    // Grows with every change, for the window to notice one.
    [[nodiscard]] static std::uint64_t Changes() { return changes_; }

private:
    static inline int cap_ = 0;
    static inline bool vsync_ = true;
    static inline std::uint64_t changes_ = 0;
};

}  // namespace engine
