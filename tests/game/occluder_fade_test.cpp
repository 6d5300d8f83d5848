// Big objects between the camera and the runner turn see-through and come back solid; hazards
// ahead of the runner, objects beside it and ones behind the camera are left alone.
#include "game/occluder_fade.h"

#include <gtest/gtest.h>

#include "engine/camera.h"
#include "engine/game_object.h"
#include "engine/input.h"
#include "engine/mesh.h"
#include "engine/physics.h"
#include "tests/support/engine_test.h"

namespace starhop {
namespace {

// Each test puts a sign or other object into one fixed view, runs real frames, and reads both the
// fade step and the material on the renderer. The view has the camera at z -3 and the runner at z
// 3, with the runner's collider handed to OccluderFade::Watch as the thing to keep visible. Sign
// builds its objects from the shared board mesh and solid material, so a test can tell the
// original material from a faded one. The watched collider is static state and has to be cleared
// between tests.
class OccluderFadeTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        engine::Screen::SetSize(1080, 1920);
        // The level's view: the camera 3 behind the runner and above it, looking down the road.
        engine::GameObject& camera = engine::GameObject::Create("Main Camera");
        camera.SetTag("MainCamera");
        camera.transform().SetPosition({0, 3, -3});
        camera.transform().SetEulerAngles({25, 0, 0});
        camera.AddComponent<engine::Camera>();
        engine::GameObject& runner = engine::GameObject::Create("Runner");
        runner.transform().SetPosition({0, 1, 3});
        auto& body = runner.AddComponent<engine::BoxCollider>();
        body.size = {0.5F, 1, 0.5F};
        OccluderFade::Watch(engine::Handle<engine::BoxCollider>(&body));

        engine::MeshBuilder builder;
        builder.Box({0, 0, 0}, {2.5F, 1.5F, 0.2F});
        board_ = builder.Build("board");
        solid_ = std::make_shared<engine::Material>();
        solid_->name = "sign";
    }
    void TearDown() override {
        // The watched handle is not tied to the scene, so it is emptied before the base tears down
        // the runner it refers to.
        OccluderFade::Watch({});
        EngineTest::TearDown();
    }
    // A sign board at `at` that fades as the level's big objects do.
    OccluderFade& Sign(engine::Vector3 at) {
        engine::GameObject& sign = engine::GameObject::Create("Sign");
        sign.transform().SetPosition(at);
        auto& renderer = sign.AddComponent<engine::MeshRenderer>();
        renderer.mesh = board_;
        renderer.material = solid_;
        auto& fade = sign.AddComponent<OccluderFade>();
        fade.parts.push_back({engine::Handle<engine::MeshRenderer>(&renderer),
                              std::make_shared<const FadeSteps>(MakeFadeSteps(solid_))});
        return fade;
    }
    // Hands back a reference to the material in use right now, so comparing its address with
    // solid_ shows whether the original itself is back and not an opaque look-alike.
    static const engine::Material& Look(OccluderFade& fade) { return *fade.parts[0].renderer.Get()->material; }

    std::shared_ptr<const engine::Mesh> board_;
    std::shared_ptr<engine::Material> solid_;
};

TEST_F(OccluderFadeTest, ASignBetweenTheCameraAndTheRunnerFadesAndComesBackWhenItHasPassed) {
    // The line from the camera at (0, 3, -3) to the runner at (0, 1, 3) is at height 1.67 where z
    // is 1, close to this sign's position.
    OccluderFade& sign = Sign({0, 2, 1});
    Frames(1);
    EXPECT_TRUE(sign.CoversWatched());
    Seconds(0.3);
    // Step 0 is solid and kFadeSteps - 1 is the most see-through, the one with alpha kFadedAlpha.
    EXPECT_EQ(sign.step(), kFadeSteps - 1);
    EXPECT_TRUE(Look(sign).transparent);
    EXPECT_NEAR(Look(sign).color.a, kFadedAlpha, 1e-5);

    sign.transform().SetPosition({0, 2, 8});  // ahead of the runner again: a thing to see
    Frames(1);
    EXPECT_FALSE(sign.CoversWatched());
    Seconds(0.3);
    EXPECT_EQ(sign.step(), 0);
    EXPECT_EQ(&Look(sign), solid_.get()) << "solid again with its own material";
}

TEST_F(OccluderFadeTest, ThingsAheadOfOrBesideTheRunnerStaySolid) {
    // In turn: beyond the runner's z of 3, four units to the side, and behind the camera's z of
    // -3.
    for (const engine::Vector3 at : {engine::Vector3{0, 1, 7}, engine::Vector3{4, 1, 1}, engine::Vector3{0, 2, -4}}) {
        SCOPED_TRACE(std::to_string(at.x) + " " + std::to_string(at.y) + " " + std::to_string(at.z));
        OccluderFade& thing = Sign(at);
        Seconds(0.3);
        EXPECT_FALSE(thing.CoversWatched());
        EXPECT_EQ(thing.step(), 0);
        // The object goes before the next is placed, so each position is judged alone.
        engine::Destroy(thing.gameObject());
        Frames(1);
    }
}

TEST_F(OccluderFadeTest, APooledObjectPutAwayFadedComesBackSolid) {
    OccluderFade& sign = Sign({0, 2, 1});
    Seconds(0.3);
    ASSERT_EQ(sign.step(), kFadeSteps - 1);
    sign.gameObject().SetActive(false);
    // No frame has run since SetActive(false), so switching the object off must itself restore the
    // material.
    EXPECT_EQ(&Look(sign), solid_.get());
    sign.transform().SetPosition({0, 2, 9});
    sign.gameObject().SetActive(true);
    Frames(1);
    EXPECT_EQ(sign.step(), 0);
}

}  // namespace
}  // namespace starhop
