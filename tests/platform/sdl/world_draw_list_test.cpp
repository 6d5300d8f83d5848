/*
 * Puts objects with renderers, lights and bends into the engine and checks what
 * WorldDrawList::Gather makes of them. The list is never handed the objects; it finds them in the
 * engine's global state, so that state is reset before and after every test. Gather takes a
 * quality level and fills batches, which point by first and count into one array of instances,
 * along with an environment for light, fog and bend. Tests read these results straight after
 * Gather.
 */
#include "platform/sdl/world_draw_list.h"

#include <gtest/gtest.h>

#include "engine/frame_loop.h"
#include "engine/game_object.h"
#include "engine/light.h"
#include "engine/mesh_renderer.h"
#include "engine/particle_system.h"
#include "engine/world_bend.h"

namespace {

using engine::GameObject;

class WorldDrawListTest : public ::testing::Test {
protected:
    void SetUp() override { engine::FrameLoop::Reset(); }
    void TearDown() override { engine::FrameLoop::Reset(); }

    // Mesh and material pointers are passed on as they are, so objects made from the same two can
    // share a batch. The returned renderer lets a test change the object afterwards, for example
    // its scale or active state.
    static engine::MeshRenderer& Drawn(const std::shared_ptr<const engine::Mesh>& mesh,
                                       const std::shared_ptr<const engine::Material>& material, engine::Vector3 at) {
        GameObject& object = GameObject::Create("Drawn");
        object.transform().SetPosition(at);
        auto& renderer = object.AddComponent<engine::MeshRenderer>();
        renderer.mesh = mesh;
        renderer.material = material;
        return renderer;
    }

    std::shared_ptr<const engine::Mesh> box_ = [] {
        engine::MeshBuilder b;
        b.Box({}, {1, 1, 1});
        return b.Build("box");
    }();
    // Only the colour is set; with the other settings at their defaults, these materials land in
    // the opaque batches.
    static std::shared_ptr<const engine::Material> Plain(engine::Color color) {
        auto material = std::make_shared<engine::Material>();
        material->color = color;
        return material;
    }
    std::shared_ptr<const engine::Material> red_ = Plain({1, 0, 0, 1});
    std::shared_ptr<const engine::Material> blue_ = Plain({0, 0, 1, 1});
};

TEST_F(WorldDrawListTest, ObjectsSharingMeshAndMaterialShareOneBatch) {
    for (int k = 0; k < 5; ++k) Drawn(box_, red_, {static_cast<float>(k), 0, 0});
    Drawn(box_, blue_, {0, 1, 0});
    // Shares mesh and material with the visible blue box, so if it were gathered by mistake the
    // second batch would count 2.
    engine::MeshRenderer& hidden = Drawn(box_, blue_, {0, 2, 0});
    hidden.gameObject().SetActive(false);
    platform::sdl::WorldDrawList list;
    list.Gather(platform::sdl::QualityFor(5));
    ASSERT_EQ(list.opaque().size(), 2U);
    EXPECT_EQ(list.opaque()[0].count, 5U);
    EXPECT_EQ(list.opaque()[1].count, 1U) << "a switched-off object is not drawn";
    // Index 3 ends the first row of four and holds the x translation; index 7 ends the second and
    // holds y. Adding 3 to the batch's first instance reaches the box created at x = 3, so
    // creation order is kept within the batch.
    EXPECT_FLOAT_EQ(list.instances()[list.opaque()[0].first + 3].rows[3], 3) << "the translation of the fourth box";
    EXPECT_FLOAT_EQ(list.instances()[list.opaque()[1].first].rows[7], 1) << "the blue box's height";
    EXPECT_EQ(list.instanceCount(), 6U);
}

TEST_F(WorldDrawListTest, ShadowsAndGlowsFollowTheQualityLevel) {
    auto shadow = std::make_shared<engine::Material>();
    shadow->color = {0, 0, 0, 0.5F};
    shadow->transparent = true;
    shadow->shadow = true;
    auto glowing = std::make_shared<engine::Material>();
    glowing->emission = {0.8F, 0.6F, 0, 1};
    Drawn(box_, shadow, {});
    Drawn(box_, glowing, {}).transform().SetLocalScale({0.5F, 0.5F, 0.5F});
    Drawn(box_, glowing, {}).transform().SetLocalScale({4, 0.1F, 0.1F});  // a long strip: no halo
    platform::sdl::WorldDrawList list;
    list.Gather(platform::sdl::QualityFor(0));
    // At the lowest level the shadow may leave either no batch or a batch with nothing in it.
    EXPECT_TRUE(list.transparent().empty() || list.transparent()[0].count == 0);
    EXPECT_TRUE(list.additive().empty());
    // The same list gathers again at the top level, so the results must reflect this call and not
    // add to the earlier one.
    list.Gather(platform::sdl::QualityFor(5));
    ASSERT_EQ(list.transparent().size(), 1U);
    EXPECT_EQ(list.transparent()[0].count, 1U);
    EXPECT_EQ(list.additive().size(), 1U) << "one glow halo for the glowing box";
}

TEST_F(WorldDrawListTest, QualityLevelsOnlyAddEffectsGoingUp) {
    // Compares neighbours from 0 and 1 up to 4 and 5. Equal values pass, since a step need not
    // change every setting.
    for (int level = 1; level < 6; ++level) {
        const auto lower = platform::sdl::QualityFor(level - 1), higher = platform::sdl::QualityFor(level);
        EXPECT_GE(higher.samples, lower.samples);
        EXPECT_GE(higher.particleShare, lower.particleShare);
        EXPECT_GE(higher.shadows, lower.shadows);
        EXPECT_GE(higher.glow, lower.glow);
    }
    // Rising or equal steps alone would also hold if all levels were alike, so the two ends are
    // pinned: the lowest drops some particles and the highest uses multisampling.
    EXPECT_LT(platform::sdl::QualityFor(0).particleShare, 1);
    EXPECT_GT(platform::sdl::QualityFor(5).samples, 0);
}

TEST_F(WorldDrawListTest, EnvironmentLightAndBendComeFromTheirComponents) {
    GameObject& sun = GameObject::Create("Sun");
    sun.transform().SetEulerAngles({90, 0, 0});
    sun.AddComponent<engine::Light>().intensity = 0.5F;
    // Light and environment sit on one object here, while the bend has its own; Gather picks up
    // all three.
    auto& environment = sun.AddComponent<engine::Environment>();
    environment.fogStart = 7;
    auto& bend = GameObject::Create("Bend").AddComponent<engine::WorldBend>();
    bend.verticalBend = -5;
    platform::sdl::WorldDrawList list;
    list.Gather(platform::sdl::QualityFor(3));
    const auto& e = list.environment();
    // A tolerance is used because the direction comes out of a rotation in floating point and may
    // miss -1 by a rounding error.
    EXPECT_NEAR(e.lightDirection.y, -1, 1e-5) << "a light turned 90 degrees about x shines straight down";
    // The light keeps its default colour, and with an intensity of 0.5 its red reaches the list as
    // 0.5.
    EXPECT_FLOAT_EQ(e.light.r, 0.5F);
    EXPECT_FLOAT_EQ(e.fogStart, 7);
    // The downward bend uses the size of verticalBend, so -5 counts as 5 on top of the base, while
    // the sideways bend keeps the sign.
    EXPECT_FLOAT_EQ(e.bendDown, bend.baseDown + 5 * bend.downPerUnit);
    EXPECT_FLOAT_EQ(e.bendSide, -5 * bend.sidePerUnit) << "a negative bend swings the road the other way";
}

}  // namespace
