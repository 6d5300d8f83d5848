#pragma once
// Draws a frame: the world (WorldRenderer), then the UI on top (images as flat rectangles, texts
// from a baked glyph atlas) with one shader program and one vertex buffer reused every frame.
#include <string>
#include <vector>

#include "platform/sdl/render_geometry.h"
#include "platform/sdl/world_renderer.h"

namespace platform::sdl {

class GlRenderer {
public:
    GlRenderer() = default;
    ~GlRenderer();
    GlRenderer(const GlRenderer&) = delete;
    GlRenderer& operator=(const GlRenderer&) = delete;

    // Needs a current GL 3.3 core context.
    [[nodiscard]] bool Init(std::string* error);
    void Draw(int drawableWidth, int drawableHeight);

private:
    void BuildUi();
    void Upload(const std::vector<Vertex>& vertices, const float* matrix);

    unsigned program_ = 0, vao_ = 0, vbo_ = 0, texture_ = 0;
    int matrixLocation_ = -1;
    std::size_t capacity_ = 0;
    GlyphAtlas atlas_;
    WorldRenderer world_;
    std::vector<Vertex> ui_;
};

}  // namespace platform::sdl
