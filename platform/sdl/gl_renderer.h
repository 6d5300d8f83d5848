#pragma once
// Draws a frame: the world (WorldRenderer), then the interface on top (UiRenderer).
#include <string>

#include "platform/sdl/ui_renderer.h"
#include "platform/sdl/world_renderer.h"

namespace platform::sdl {

class GlRenderer {
public:
    GlRenderer() = default;
    GlRenderer(const GlRenderer&) = delete;
    GlRenderer& operator=(const GlRenderer&) = delete;

    // Needs a current GL 3.3 core context.
    [[nodiscard]] bool Init(std::string* error);
    void Draw(int drawableWidth, int drawableHeight);

private:
    WorldRenderer world_;
    UiRenderer ui_;
};

}  // namespace platform::sdl
