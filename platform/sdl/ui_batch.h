#pragma once
// The interface as one list of triangles, built on the CPU each frame: every active widget in
// drawing order (roots in creation order, parents before children), its picture's layers as
// signed-distance shapes and its text as distance-field glyphs, clipped to the scroll views
// they sit in. One shader draws the whole list in a single call (see UiRenderer). Building it
// allocates nothing once the list has grown to a screen's size.
#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/math.h"
#include "engine/ui_graphic.h"
#include "engine/ui_picture_book.h"
#include "engine/ui_rect_transform.h"
#include "engine/ui_text.h"
#include "platform/sdl/sdf_font.h"

namespace engine {
class GameObject;
}

namespace platform::sdl {

// What the fragment shader draws for a vertex; the shape kinds follow engine::PictureShape.
inline constexpr float kUiGlyph = 100;

struct UiVertex {
    float x = 0, y = 0;  // screen pixels, origin bottom-left
    float u = 0, v = 0;  // shapes: pixels from the layer's centre; glyphs: atlas coordinates
    float r = 1, g = 1, b = 1, a = 1;
    float kind = 0;
    float halfWidth = 0, halfHeight = 0;  // shapes: half size in pixels; glyphs: pixels per atlas texel, edge
    float radius = 0;                     // shapes: corner radius in pixels
    float thickness = 0, softness = 0;    // shapes: ring width, blur width in pixels
    float clipX0 = 0, clipY0 = 0, clipX1 = 0, clipY1 = 0;
};

class UiBatch {
public:
    explicit UiBatch(const SdfFont* font) : font_(font) { vertices_.reserve(6 * 2048); }

    // Builds this frame's list for a screen of `width` x `height` pixels.
    void Build(float width, float height);
    [[nodiscard]] const std::vector<UiVertex>& vertices() const { return vertices_; }
    [[nodiscard]] std::size_t quadCount() const { return vertices_.size() / 6; }

    // Pieces, public for tests.
    void AddPicture(const engine::Rect& rect, const engine::Picture* picture, engine::Color tint, float fill,
                    float angle);
    void AddText(const engine::Rect& rect, std::string_view text, float fontSize, engine::TextAnchor alignment,
                 engine::Color color, bool shrinkToFit, engine::Color outlineColor, float outlineWidth,
                 bool ellipsis = false);
    void SetClip(const engine::Rect& clip) { clip_ = clip; }

private:
    void AddAdOverlay(float width, float height);
    void Walk(const engine::GameObject& object, const engine::Rect& clip, bool cullChildren);
    void AddWidget(const engine::GameObject& object);
    void AddLayer(const engine::Rect& rect, const engine::PictureLayer& layer, engine::Color tint, float fill,
                  float angle);
    void AddLine(std::string_view line, float x, float baseline, float fontSize, engine::Color color, float edge);
    void Quad(const engine::Vector2 (&corners)[4], const engine::Vector2 (&local)[4], const UiVertex& style);

    const SdfFont* font_;
    std::vector<UiVertex> vertices_;
    engine::Rect clip_;
};

}  // namespace platform::sdl
