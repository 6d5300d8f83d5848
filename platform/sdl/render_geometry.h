#pragma once
// The triangles the desktop renderer draws, built on the CPU into one reusable vertex list:
// shaded boxes in world space and flat or textured quads in screen pixels.
#include <array>
#include <string_view>
#include <vector>

#include "engine/math.h"
#include "engine/ui_graphic.h"

namespace platform::sdl {

struct Vertex {
    float x = 0, y = 0, z = 0;
    float u = 0, v = 0;
    float r = 1, g = 1, b = 1, a = 1;
};

// Texture coordinates of the atlas texel that is fully opaque, used by untextured triangles.
inline constexpr float kSolidU = 0.5f / 512.0f;
inline constexpr float kSolidV = 0.5f / 512.0f;

// A box given by its centre, half extents along its own axes and those axes (unit, world space).
struct OrientedBox {
    engine::Vector3 center;
    engine::Vector3 halfSize;
    std::array<engine::Vector3, 3> axes{engine::Vector3{1, 0, 0}, engine::Vector3{0, 1, 0}, engine::Vector3{0, 0, 1}};
};

// 36 vertices (6 faces, 2 triangles each); each face darkened by how much it turns from the light.
void AppendBox(std::vector<Vertex>& out, const OrientedBox& box, engine::Color color);

void AppendQuad(std::vector<Vertex>& out, float x0, float y0, float x1, float y1, float u0, float v0, float u1,
                float v1, engine::Color color);

// One glyph of a baked atlas: its place in the atlas (pixels) and how it sits on the baseline.
struct BakedGlyph {
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // atlas rectangle, y down
    float xoff = 0, yoff = 0;              // top-left offset from the pen, y down
    float advance = 0;
};

struct GlyphAtlas {
    static constexpr int kFirst = 32;
    static constexpr int kCount = 95;
    float bakedSize = 48;  // the pixel height the glyphs were baked at
    float ascent = 38;     // at bakedSize, pixels above the baseline
    float lineHeight = 48;
    int width = 512, height = 512;
    std::array<BakedGlyph, kCount> glyphs{};
};

// Lays out one line of text centred in `rect` (screen pixels, origin bottom-left) and appends
// its glyph quads. Characters outside the atlas advance like a space.
// Returns the width the line took.
float AppendText(std::vector<Vertex>& out, const GlyphAtlas& atlas, std::string_view text, float fontSize,
                 float centerX, float centerY, engine::Color color);

}  // namespace platform::sdl
