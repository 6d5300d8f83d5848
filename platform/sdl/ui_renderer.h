#pragma once
// Draws the interface over the world: the frame's UiBatch in one draw call, with one shader that
// renders both the signed-distance shapes of the pictures and the distance-field glyphs.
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
    unsigned program_ = 0, vao_ = 0, vbo_ = 0, texture_ = 0;
    int uploadedAtlas_ = 0;  // the font's atlas version in the texture
    int screenLocation_ = -1;
    std::size_t capacity_ = 0;
    std::unique_ptr<SdfFont> font_;
    std::unique_ptr<UiBatch> batch_;
    int drawCalls_ = 0;
};

}  // namespace platform::sdl
