/*
 * Appends triangles for boxes, rectangles and lines of text to a vertex list the caller owns.
 * Nothing here clears that list, so shapes pile up in call order until the caller empties it. Box
 * vertices go through Solid, which points them at the opaque atlas texel, while text is measured,
 * placed glyph by glyph and handed to AppendQuad.
 */
#include "platform/sdl/render_geometry.h"

#include <algorithm>
#include <cmath>

#include "engine/font_metrics.h"

namespace platform::sdl {

namespace {

using engine::Vector3;

Vertex Solid(Vector3 p, engine::Color c) { return {p.x, p.y, p.z, kSolidU, kSolidV, c.r, c.g, c.b, c.a}; }

}  // namespace

void AppendBox(std::vector<Vertex>& out, const OrientedBox& box, engine::Color color) {
    const Vector3 light = Vector3{0.4f, 1.0f, -0.6f}.Normalized();
    for (int axis = 0; axis < 3; ++axis) {
        for (int sign = -1; sign <= 1; sign += 2) {
            const float s = static_cast<float>(sign);
            const Vector3 normal = box.axes[static_cast<std::size_t>(axis)] * s;
            // The two other axes are taken in cyclic order, and hu and hv below must follow the
            // same order: for axis 1 (y), u is z and v is x. Both signs share one corner order, so
            // opposite faces wind opposite ways seen from outside, and culling by winding would
            // lose half of them.
            const Vector3 u = box.axes[static_cast<std::size_t>((axis + 1) % 3)];
            const Vector3 v = box.axes[static_cast<std::size_t>((axis + 2) % 3)];
            const float hn = axis == 0 ? box.halfSize.x : axis == 1 ? box.halfSize.y : box.halfSize.z;
            const float hu = axis == 0 ? box.halfSize.y : axis == 1 ? box.halfSize.z : box.halfSize.x;
            const float hv = axis == 0 ? box.halfSize.z : axis == 1 ? box.halfSize.x : box.halfSize.y;
            const Vector3 center = box.center + normal * hn;
            // Ranges from 0.45 for a face turned away to 1 for one facing the light. The top of an
            // unrotated box has a dot product of about 0.81 and gets about 0.90; its bottom gets
            // 0.45.
            const float shade = 0.45f + 0.55f * std::max(0.0f, Vector3::Dot(normal, light));
            const engine::Color c{color.r * shade, color.g * shade, color.b * shade, color.a};
            const Vector3 p00 = center - u * hu - v * hv;
            const Vector3 p10 = center + u * hu - v * hv;
            const Vector3 p11 = center + u * hu + v * hv;
            const Vector3 p01 = center - u * hu + v * hv;
            for (const Vector3& p : {p00, p10, p11, p00, p11, p01}) out.push_back(Solid(p, c));
        }
    }
}

void AppendQuad(std::vector<Vertex>& out, float x0, float y0, float x1, float y1, float u0, float v0, float u1,
                float v1, engine::Color c) {
    const Vertex a{x0, y0, 0, u0, v0, c.r, c.g, c.b, c.a};
    const Vertex b{x1, y0, 0, u1, v0, c.r, c.g, c.b, c.a};
    const Vertex d{x1, y1, 0, u1, v1, c.r, c.g, c.b, c.a};
    const Vertex e{x0, y1, 0, u0, v1, c.r, c.g, c.b, c.a};
    // The two triangles share the diagonal from a to d.
    for (const Vertex& p : {a, b, d, a, d, e}) out.push_back(p);
}

float AppendText(std::vector<Vertex>& out, const GlyphAtlas& atlas, std::string_view text, float fontSize,
                 float centerX, float centerY, engine::Color color) {
    const float scale = atlas.bakedSize > 0 ? fontSize / atlas.bakedSize : 0;
    const BakedGlyph& space = atlas.glyphs[0];
    float width = 0;
    // DecodeUtf8 moves i past the character it read, so the loop has no step of its own.
    for (std::size_t i = 0; i < text.size();) {
        const char32_t code = engine::DecodeUtf8(text, i);
        const bool known = code >= GlyphAtlas::kFirst && code < GlyphAtlas::kFirst + GlyphAtlas::kCount;
        width += (known ? atlas.glyphs[code - GlyphAtlas::kFirst] : space).advance * scale;
    }
    // Centres the line's height on centerY. With the atlas defaults and fontSize 24, scale is 0.5
    // and the baseline sits (38 - 24) * 0.5 = 7 pixels below centerY.
    const float baseline = centerY - (atlas.ascent - atlas.lineHeight * 0.5f) * scale;
    float pen = centerX - width * 0.5f;
    const float iw = 1.0f / static_cast<float>(atlas.width);
    const float ih = 1.0f / static_cast<float>(atlas.height);
    // This pass must advance exactly as the measuring pass did, or the text drifts off centre.
    for (std::size_t i = 0; i < text.size();) {
        const char32_t code = engine::DecodeUtf8(text, i);
        const bool known = code >= GlyphAtlas::kFirst && code < GlyphAtlas::kFirst + GlyphAtlas::kCount;
        const BakedGlyph& g = known ? atlas.glyphs[code - GlyphAtlas::kFirst] : space;
        if (known && g.x1 > g.x0) {
            const float left = pen + g.xoff * scale;
            // Glyph offsets run down and the screen runs up, hence the subtraction: a yoff of -30
            // at scale 1 puts the top 30 pixels above the baseline.
            const float top = baseline - g.yoff * scale;
            const float right = left + (g.x1 - g.x0) * scale;
            const float bottom = top - (g.y1 - g.y0) * scale;
            // The quad's bottom takes y1 and its top y0, because atlas rows count downwards.
            AppendQuad(out, left, bottom, right, top, g.x0 * iw, g.y1 * ih, g.x1 * iw, g.y0 * ih, color);
        }
        pen += g.advance * scale;
    }
    return width;
}

}  // namespace platform::sdl
