#pragma once
// What the last drawn frame cost the renderer, for the frame-rate overlay and checks.
#include <cstddef>

namespace engine {

struct RenderStats {
    int drawCalls = 0;
    std::size_t meshInstances = 0;
    std::size_t particles = 0;
    int samples = 0;  // multisample anti-aliasing in use, 0 off
    bool shadows = false;
    bool glow = false;
    float particleShare = 1;

    [[nodiscard]] static RenderStats& last() {
        static RenderStats stats;
        return stats;
    }
};

}  // namespace engine
