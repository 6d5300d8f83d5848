/*
 * Tests the flycam's movements, all of them tweens on its transform: a one-second fly-in, a
 * delayed fly-in from the mirrored side, and endless left-right and up-down loops. KillTweens ends
 * whichever is running and leaves the flycam where it is. Checks are timed a little after a tween
 * should finish, since time advances in whole frames.
 */
#include "level/flycam_controller.h"

#include "engine/game_object.h"
#include "engine/tween.h"
#include "tests/level/level_test_support.h"

namespace starhop {
namespace {

using engine::GameObject;
using engine::Vector3;
using leveltest::ExpectNear;

class FlycamControllerTest : public leveltest::LevelTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        road = &GameObject::Create("Road");
        // The road is offset in z alone, so local and world values differ there but agree for x
        // and y, which lets the tests read either.
        road->transform().SetPosition({0, 0, 10});
        GameObject& object = GameObject::Create("Flycam2", &road->transform());
        flycam = &object.AddComponent<FlycamController>();
        object.transform().SetLocalPosition({-2.6f, 0.3f, 20});
    }
    GameObject* road = nullptr;
    FlycamController* flycam = nullptr;
};

TEST_F(FlycamControllerTest, FlyInJumpsToStartSideThenRisesAndApproachesOverOneSecond) {
    flycam->posXStartMove = 0.55f;
    flycam->StartMove(false);
    engine::Transform& t = flycam->transform();
    ExpectNear(t.localPosition(), {0.55f, 0.3f, 20});  // the side move is immediate, in the parent's space
    Frames(30);
    // Out-cubic at half time gives 1 - 0.5^3 = 0.875, so y is near 0.3 + 0.6 * 0.875 = 0.825, well
    // above the 0.6 of a linear move.
    EXPECT_GT(t.position().y, 0.3f + 0.6f * 0.5f) << "out-cubic: past half way at half time";
    Seconds(0.55);
    ExpectNear(t.localPosition(), {0.55f, 0.9f, 18.5f});
    EXPECT_FALSE(engine::Tweens::IsTweening(t.gameObject()));
}

TEST_F(FlycamControllerTest, KillTweensStopsTheFlyInWhereItIs) {
    flycam->StartMove(true);
    Frames(20);
    flycam->KillTweens();
    const Vector3 stopped = flycam->transform().localPosition();
    Frames(60);
    ExpectNear(flycam->transform().localPosition(), stopped);
    EXPECT_LT(stopped.y, 0.9f);
}

TEST_F(FlycamControllerTest, LoopsAlternateUntilStopped) {
    flycam->SetPosXMoveBothSides(-1, 1);
    flycam->MoveBothSideLeftLoop();
    // Each leg takes 1.5 s. The extra 0.02 s puts this check and the next two just after a turn.
    Seconds(1.52);
    EXPECT_NEAR(flycam->transform().position().x, -1, 1e-3f);
    Seconds(1.5);
    EXPECT_NEAR(flycam->transform().position().x, 1, 1e-3f);
    Seconds(1.5);
    EXPECT_NEAR(flycam->transform().position().x, -1, 1e-3f);
    // The loops never end by themselves, so the sideways one is stopped before the vertical one is
    // tested.
    flycam->KillTweens();

    flycam->SetPosYMoveLoopUpDown(2, 0.5f);
    flycam->MoveBothSideUpLoop();
    Seconds(0.5);
    // Half of the first rise is 0.3 + 1.7 * 0.5 = 1.15. The tolerance of 0.03 allows for about one
    // frame of travel, 1.7 / 60.
    EXPECT_NEAR(flycam->transform().position().y, 0.3f + (2 - 0.3f) * 0.5f, 0.03f) << "linear";
    Seconds(0.52);
    EXPECT_NEAR(flycam->transform().position().y, 2, 1e-3f);
    Seconds(1.0);
    EXPECT_NEAR(flycam->transform().position().y, 0.5f, 1e-3f);
    flycam->KillTweens();
    Seconds(1.0);
    EXPECT_NEAR(flycam->transform().position().y, 0.5f, 1e-3f);
}

TEST_F(FlycamControllerTest, DelayedFlyInMirrorsTheStartSide) {
    flycam->posXStartMove = 0.4f;
    flycam->StartWaitTimeMoveTroll(0.5f);
    // The sign flips at the call itself, while the flycam stays at its old x until the 0.5 s delay
    // has passed.
    EXPECT_FLOAT_EQ(flycam->posXStartMove, -0.4f);
    Seconds(0.45);
    EXPECT_FLOAT_EQ(flycam->transform().localPosition().x, -2.6f);
    Seconds(0.1);
    EXPECT_FLOAT_EQ(flycam->transform().localPosition().x, -0.4f);
}

}  // namespace
}  // namespace starhop
