#include "platform/sdl/render_geometry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

using platform::sdl::Vertex;

TEST(AppendBox, CoversExactlyTheBoxAndShadesFacesByTheLight) {
    std::vector<Vertex> out;
    platform::sdl::OrientedBox box;
    box.center = {1, 2, 3};
    box.halfSize = {0.5f, 1, 2};
    platform::sdl::AppendBox(out, box, {1, 1, 1, 1});
    ASSERT_EQ(out.size(), 36U);
    float minX = 1e9f, maxX = -1e9f, minY = 1e9f, maxY = -1e9f, minZ = 1e9f, maxZ = -1e9f;
    for (const Vertex& v : out) {
        minX = std::min(minX, v.x), maxX = std::max(maxX, v.x);
        minY = std::min(minY, v.y), maxY = std::max(maxY, v.y);
        minZ = std::min(minZ, v.z), maxZ = std::max(maxZ, v.z);
        EXPECT_FLOAT_EQ(v.u, platform::sdl::kSolidU);
    }
    EXPECT_FLOAT_EQ(minX, 0.5f);
    EXPECT_FLOAT_EQ(maxX, 1.5f);
    EXPECT_FLOAT_EQ(minY, 1);
    EXPECT_FLOAT_EQ(maxY, 3);
    EXPECT_FLOAT_EQ(minZ, 1);
    EXPECT_FLOAT_EQ(maxZ, 5);
    // Every face lies on the box: each vertex sits on one of the six planes.
    for (const Vertex& v : out) {
        const bool onFace = std::fabs(std::fabs(v.x - 1) - 0.5f) < 1e-5f || std::fabs(std::fabs(v.y - 2) - 1) < 1e-5f ||
                            std::fabs(std::fabs(v.z - 3) - 2) < 1e-5f;
        EXPECT_TRUE(onFace);
    }
    // The top face (third face pair, +y) is lit more than the bottom one.
    const float top = out[3 * 6].r;     // +y face comes after the two x faces
    const float bottom = out[2 * 6].r;  // -y face
    EXPECT_GT(top, bottom);
}

TEST(AppendBox, FollowsTheBoxAxes) {
    std::vector<Vertex> out;
    platform::sdl::OrientedBox box;
    box.halfSize = {1, 1, 3};
    // Turned a quarter round y: the long side now runs along x.
    box.axes = {engine::Vector3{0, 0, -1}, engine::Vector3{0, 1, 0}, engine::Vector3{1, 0, 0}};
    platform::sdl::AppendBox(out, box, {1, 0, 0, 1});
    float maxX = 0, maxZ = 0;
    for (const Vertex& v : out) maxX = std::max(maxX, v.x), maxZ = std::max(maxZ, v.z);
    EXPECT_FLOAT_EQ(maxX, 3);
    EXPECT_FLOAT_EQ(maxZ, 1);
}

platform::sdl::GlyphAtlas MonospaceAtlas() {
    platform::sdl::GlyphAtlas atlas;
    atlas.bakedSize = 10;
    atlas.ascent = 8;
    atlas.lineHeight = 10;
    for (auto& glyph : atlas.glyphs) glyph = {0, 0, 6, 10, 0, -8, 6};
    atlas.glyphs[0] = {0, 0, 0, 0, 0, 0, 6};  // space: no quad
    return atlas;
}

TEST(AppendText, CentresTheLineScaledToTheFontSize) {
    std::vector<Vertex> out;
    const float width = platform::sdl::AppendText(out, MonospaceAtlas(), "ab c", 20, 100, 50, {1, 1, 1, 1});
    EXPECT_FLOAT_EQ(width, 4 * 12);
    ASSERT_EQ(out.size(), 3U * 6U);  // the space draws nothing
    EXPECT_FLOAT_EQ(out[0].x, 100 - 24);
    EXPECT_FLOAT_EQ(out[6].x, 100 - 12);
    EXPECT_FLOAT_EQ(out[12].x, 100 + 12);
    // Glyph boxes are 20 high and centred on the line's middle.
    float minY = 1e9f, maxY = -1e9f;
    for (const Vertex& v : out) minY = std::min(minY, v.y), maxY = std::max(maxY, v.y);
    EXPECT_FLOAT_EQ(maxY - minY, 20);
    EXPECT_FLOAT_EQ((maxY + minY) / 2, 50);
}

TEST(AppendText, UnknownAndMalformedCharactersAdvanceLikeASpace) {
    std::vector<Vertex> out;
    const float width = platform::sdl::AppendText(out, MonospaceAtlas(), "a\xC3\xA9\xFF", 10, 0, 0, {1, 1, 1, 1});
    EXPECT_FLOAT_EQ(width, 3 * 6);
    EXPECT_EQ(out.size(), 6U);
}

}  // namespace
