#include "platform/sdl/ui_batch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "tests/support/engine_test.h"

namespace {

using platform::sdl::UiBatch;
using platform::sdl::UiShader;
using platform::sdl::UiVertex;

constexpr float kWidth = 400, kHeight = 960;  // backdrop grid corners fall on the middle

engine::PictureLayer Layer(engine::PictureShape shape, engine::Color color, float radius = 0, float softness = 0) {
    engine::PictureLayer layer;
    layer.shape = shape;
    layer.color = color;
    layer.radius = radius;
    layer.softness = softness;
    return layer;
}

// A batch for an empty scene of kWidth x kHeight, to add pieces to by hand.
class UiBatchTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        batch_.Build(kWidth, kHeight);
    }
    void Add(const engine::Rect& rect, std::vector<engine::PictureLayer> layers, float angle = 0) {
        const engine::Picture picture{std::move(layers)};
        batch_.AddPicture(rect, &picture, {1, 1, 1, 1}, 1, angle);
    }
    UiBatch batch_{nullptr};
};

// A backdrop hides what came before it; it and the glow over it become colours at the back,
// composed as the glow's shader would: its colour at the middle, the backdrop's far from it.
TEST_F(UiBatchTest, ABackdropDropsWhatCameBeforeAndFoldsItsGlowsIntoOccluders) {
    Add({10, 10, 50, 50}, {Layer(engine::PictureShape::Star, {1, 1, 0, 1})});
    const engine::Color base{0.1F, 0.1F, 0.2F, 1};
    engine::PictureLayer glow = Layer(engine::PictureShape::Circle, {1, 0, 0, 0.5F}, 0, 0.2F);
    glow.scale = {0.5F, 0.25F};  // a circle of radius 100 at the middle
    Add({0, 0, kWidth, kHeight}, {Layer(engine::PictureShape::Rect, base), glow});
    EXPECT_TRUE(batch_.vertices().empty()) << "nothing is shaded as a shape";
    ASSERT_FALSE(batch_.occluders().empty());
    const auto colourAt = [&](float x, float y) {
        const auto& o = batch_.occluders();
        const auto found = std::find_if(o.begin(), o.end(), [&](const UiVertex& v) { return v.x == x && v.y == y; });
        return found != o.end() ? engine::Color{found->r, found->g, found->b, found->a} : engine::Color{-1, -1, -1, -1};
    };
    const engine::Color corner = colourAt(0, 0);
    EXPECT_FLOAT_EQ(corner.r, base.r);
    EXPECT_FLOAT_EQ(corner.b, base.b);
    const engine::Color middle = colourAt(200, 480);
    EXPECT_NEAR(middle.r, 0.5F * 1 + 0.5F * base.r, 1e-3);
    EXPECT_NEAR(middle.b, 0.5F * base.b, 1e-3);
    EXPECT_FLOAT_EQ(middle.a, 1);

    // What follows the backdrop is drawn in front of it.
    Add({10, 10, 50, 50}, {Layer(engine::PictureShape::Star, {1, 1, 0, 1})});
    ASSERT_EQ(batch_.vertices().size(), 6U);
    EXPECT_GT(batch_.vertices().front().order, batch_.occluders().back().order);
}

// Only opaque, sharp, unrotated rectangles occlude, and only inside their smoothed edge and
// rounded corners; each occluder carries the order of the rectangle it lies in.
TEST_F(UiBatchTest, OpaqueRectanglesOccludeWithinTheirEdges) {
    struct Case {
        engine::PictureLayer layer;
        float angle;
        bool occludes;
    };
    const engine::Color solid{0.2F, 0.3F, 0.4F, 1};
    for (const Case& c : {Case{Layer(engine::PictureShape::Rect, solid, 0.5F), 0, true},
                          Case{Layer(engine::PictureShape::Rect, solid), 0, true},
                          Case{Layer(engine::PictureShape::Rect, {0.2F, 0.3F, 0.4F, 0.9F}), 0, false},
                          Case{Layer(engine::PictureShape::Rect, solid, 0, 0.1F), 0, false},
                          Case{Layer(engine::PictureShape::Rect, solid), 0.3F, false},
                          Case{Layer(engine::PictureShape::Circle, solid), 0, false}}) {
        batch_.Build(kWidth, kHeight);
        const engine::Rect rect{100, 200, 200, 100};
        Add(rect, {c.layer}, c.angle);
        ASSERT_EQ(batch_.quadCount(), 1U);
        EXPECT_EQ(!batch_.occluders().empty(), c.occludes);
        const float half = 50, radius = c.layer.radius * half;
        for (const UiVertex& v : batch_.occluders()) {
            // The rounded rectangle's signed distance at the corner, in pixels.
            const float qx = std::fabs(v.x - 200) - 100 + radius, qy = std::fabs(v.y - 250) - 50 + radius;
            const float d =
                std::hypot(std::max(qx, 0.0F), std::max(qy, 0.0F)) + std::min(std::max(qx, qy), 0.0F) - radius;
            EXPECT_LE(d, -1.4F) << "occluder corner " << v.x << ", " << v.y;
            EXPECT_EQ(v.order, batch_.vertices().front().order);
            EXPECT_FLOAT_EQ(v.r, solid.r);
        }
    }
}

// What an opaque rectangle hides is not counted as shaded; the same shape in front of it is,
// and round shapes cost their octagon, not their square.
TEST_F(UiBatchTest, ShadedScreensLeaveOutWhatOccludersHide) {
    const engine::PictureLayer circle = Layer(engine::PictureShape::Circle, {1, 1, 1, 0.5F});
    const engine::PictureLayer card = Layer(engine::PictureShape::Rect, {0.2F, 0.2F, 0.3F, 1});
    Add({0, 0, kWidth, kHeight}, {Layer(engine::PictureShape::Rect, {0, 0, 0, 1})});
    const double backdrop = batch_.EstimateShadedScreens(kWidth, kHeight);
    EXPECT_NEAR(backdrop, 1.0, 0.01);
    Add({100, 100, 200, 200}, {circle});
    const double withCircle = batch_.EstimateShadedScreens(kWidth, kHeight);
    const double circleArea = (withCircle - backdrop) * kWidth * kHeight;
    EXPECT_GT(circleArea, 3.14 * 100 * 100);
    EXPECT_LT(circleArea, 0.85 * 202 * 202) << "an octagon, not the square";
    Add({50, 50, 300, 300}, {card});
    const double covered = batch_.EstimateShadedScreens(kWidth, kHeight);
    EXPECT_LT(covered - backdrop, 0.01) << "the circle behind the card is not shaded, the card is shaded once";
    Add({100, 100, 200, 200}, {circle});
    EXPECT_GT(batch_.EstimateShadedScreens(kWidth, kHeight) - covered, 3.14 * 100 * 100 / (kWidth * kHeight));
}

// Quads run by shader kind, in drawing order, covering every vertex once.
TEST_F(UiBatchTest, RunsGroupConsecutiveShapesOfOneShader) {
    const engine::Color white{1, 1, 1, 0.5F};
    Add({0, 0, 10, 10}, {Layer(engine::PictureShape::Rect, white)});
    Add({0, 0, 10, 10}, {Layer(engine::PictureShape::Circle, white)});
    Add({0, 0, 10, 10}, {Layer(engine::PictureShape::Star, white)});
    Add({0, 0, 10, 10}, {Layer(engine::PictureShape::Heart, white)});
    Add({0, 0, 10, 10}, {Layer(engine::PictureShape::Ring, white)});
    const auto& runs = batch_.runs();
    ASSERT_EQ(runs.size(), 3U);
    EXPECT_EQ(runs[0].shader, UiShader::Plain);
    EXPECT_EQ(runs[1].shader, UiShader::Shape);
    EXPECT_EQ(runs[2].shader, UiShader::Plain);
    std::size_t next = 0;
    for (const auto& run : runs) {
        EXPECT_EQ(run.first, next);
        next += run.count;
    }
    EXPECT_EQ(next, batch_.vertices().size());
}

}  // namespace
