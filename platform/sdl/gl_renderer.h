#pragma once
// Draws the scene through the main camera (every active box collider as a shaded box) and then
// the interface over it (UiRenderer).
#include <string>
#include <vector>

#include "platform/sdl/render_geometry.h"
#include "platform/sdl/ui_renderer.h"

namespace engine {
class GameObject;
}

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
    void BuildWorld();
    void AppendRoadSegment(const engine::GameObject& segment, float length);
    void Upload(const std::vector<Vertex>& vertices, const float* matrix);

    unsigned program_ = 0, vao_ = 0, vbo_ = 0, texture_ = 0;
    int matrixLocation_ = -1;
    std::size_t capacity_ = 0;
    GlyphAtlas atlas_;
    std::vector<Vertex> world_;
    UiRenderer ui_;
    float viewProjection_[16]{};
};

}  // namespace platform::sdl
