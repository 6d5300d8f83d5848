#pragma once
// The interface as one list of triangles, built on the CPU each frame: every active widget in
// drawing order (roots in creation order, parents before children), its picture's layers as
// signed-distance shapes and its text as distance-field glyphs, clipped to the scroll views
// they sit in. Building it allocates nothing once the list has grown to a screen's size.
//
// What keeps a software rasteriser's fill low (see UiRenderer):
//   - the inside of every opaque, unrotated rectangle is an occluder: drawn first, front to
//     back, with the depth buffer, so that nothing it hides is shaded afterwards;
//   - an opaque plain rectangle over the whole screen (a backdrop) hides all that came before
//     it: that is dropped, and the backdrop, with the soft glows its picture lays over it folded
//     in, becomes a grid of colours at the very back among the occluders;
//   - consecutive quads of one shader kind form a run, each kind with its own small shader.
#include <cstdint>
#include <span>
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
    float order = 0;  // the shape's place in drawing order: later shapes lie in front
};

// The shader a run of quads needs.
enum class UiShader : std::uint8_t { Occluder, Glyph, Plain, Shape };

struct UiRun {
    UiShader shader = UiShader::Plain;
    std::size_t first = 0;  // vertex
    std::size_t count = 0;
};

class UiBatch {
public:
    explicit UiBatch(const SdfFont* font) : font_(font) { vertices_.reserve(6 * 2048); }

    // Builds this frame's list for a screen of `width` x `height` pixels.
    void Build(float width, float height);
    [[nodiscard]] const std::vector<UiVertex>& vertices() const { return vertices_; }
    // Shapes and glyphs drawn (an octagon or a quad each).
    [[nodiscard]] std::size_t quadCount() const { return shapes_; }
    // The runs that cover vertices() in order.
    [[nodiscard]] const std::vector<UiRun>& runs() const { return runs_; }
    // Opaque insides, front to back, each carrying the order of the quad it lies in.
    [[nodiscard]] const std::vector<UiVertex>& occluders() const { return occluders_; }
    // Screens' worth of pixels shaded, estimated on a grid of 4-pixel cells: every quad's area on
    // screen, less what occluders in front of it hide, plus the occluders themselves.
    [[nodiscard]] double EstimateShadedScreens(float width, float height) const;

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
    // True for a backdrop, which the caller hands on to AddBackdrop.
    bool AddLayer(const engine::Rect& rect, const engine::PictureLayer& layer, engine::Color tint, float fill,
                  float angle);
    // The backdrop in clearColor_ with `layers` after the first composed over it.
    void AddBackdrop(const engine::Rect& rect, std::span<const engine::PictureLayer> layers, engine::Color tint);
    void AddLine(std::string_view line, float x, float baseline, float fontSize, engine::Color color, float edge);
    void Quad(const engine::Vector2 (&corners)[4], const engine::Vector2 (&local)[4], const UiVertex& style);
    // A convex outline of 3 to 8 corners with each corner's shape coordinates.
    void Polygon(std::span<const engine::Vector2> corners, std::span<const engine::Vector2> local,
                 const UiVertex& style);

    void AddOccluder(const engine::Rect& inside, engine::Color color, float order);
    void AddOccluder(const engine::Vector2 (&corners)[4], const engine::Color (&colours)[4], float order);

    const SdfFont* font_;
    std::vector<UiVertex> vertices_;
    std::vector<UiVertex> occluders_;
    std::vector<UiRun> runs_;
    std::size_t shapes_ = 0;
    engine::Rect clip_;
    engine::Rect screen_;
    engine::Color clearColor_;  // the last backdrop's colour
};

}  // namespace platform::sdl
