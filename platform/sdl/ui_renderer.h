#pragma once
// Draws the interface over the world: the frame's UiBatch, its occluders first into the depth
// buffer, then its runs in order, each with the small shader of its kind (glyphs, plain shapes,
// the other shapes). GLSL that also compiles as GLSL ES 3.0.
#include <array>
#include <memory>
#include <string>

#include "platform/sdl/sdf_font.h"
#include "platform/sdl/ui_batch.h"

namespace platform::sdl {

class UiRenderer {
public:
    UiRenderer() = default;
    ~UiRenderer();
    UiRenderer(const UiRenderer&) = delete;
    UiRenderer& operator=(const UiRenderer&) = delete;

    // Needs a current GL 3.3 core context. Without a font the texts are left out (logged).
    [[nodiscard]] bool Init(std::string* error);
    void Draw(int drawableWidth, int drawableHeight);
    [[nodiscard]] int drawCalls() const { return drawCalls_; }

private:
    static constexpr std::size_t kShaderCount = 4;  // one per UiShader
    struct Program {
        unsigned id = 0;
        int screen = -1;
        int quads = -1;
    };
    void Use(UiShader shader, float width, float height, float quads) const;

    std::array<Program, kShaderCount> programs_{};
    unsigned vao_ = 0, vbo_ = 0, texture_ = 0;
    int uploadedAtlas_ = 0;  // the font's atlas version in the texture
    std::size_t capacity_ = 0;
    std::unique_ptr<SdfFont> font_;
    std::unique_ptr<UiBatch> batch_;
    int drawCalls_ = 0;
};

}  // namespace platform::sdl
