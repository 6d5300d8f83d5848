/*
 * Tests the car's two ways of moving. The per-frame drive needs both its own isMove flag and a
 * live runner whose isJump is set, read through PlayerController::ins; CarMove instead starts a
 * tween that needs neither. The fixture leaves both flags unset, so each test turns on just what
 * it examines.
 */
#include "level/car_controller.h"

#include "engine/game_object.h"
#include "level/player_controller.h"
#include "tests/level/level_test_support.h"

namespace starhop {
namespace {

using engine::GameObject;

class CarControllerTest : public leveltest::LevelTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        runner = &GameObject::Create("Player").AddComponent<PlayerController>();
        GameObject& object = GameObject::Create("CarBlue");
        object.transform().SetPosition({0.2f, -0.3f, 50});
        car = &object.AddComponent<CarController>();
    }
    PlayerController* runner = nullptr;
    CarController* car = nullptr;
};

TEST_F(CarControllerTest, DrivesOnlyWhileMovingAndTheRunIsLive) {
    ASSERT_EQ(PlayerController::ins.Get(), runner);
    car->isMove = true;
    Seconds(1);  // runner idle after a death: the car waits
    EXPECT_FLOAT_EQ(car->transform().position().z, 50);

    runner->isJump = true;
    Seconds(1);
    // Driving covers 4 units a second toward the car's back: 50 - 4 = 46 after one second.
    EXPECT_NEAR(car->transform().position().z, 46, 1e-3f);

    runner->isJump = false;
    Seconds(0.5);
    EXPECT_NEAR(car->transform().position().z, 46, 1e-3f);

    runner->isJump = true;
    car->isMove = false;
    Seconds(0.5);
    EXPECT_NEAR(car->transform().position().z, 46, 1e-3f);
}

TEST_F(CarControllerTest, DrivesBackwardAlongItsOwnAxis) {
    runner->isJump = true;
    car->isMove = true;
    car->transform().SetLocalEulerAngles({0, 90, 0});  // facing +x: its back is -x
    Seconds(0.5);
    leveltest::ExpectNear(car->transform().position(), {0.2f - 2, -0.3f, 50}, 1e-3f);
}

TEST_F(CarControllerTest, WithoutARunnerItStandsStill) {
    engine::Destroy(runner->gameObject());
    // Gives the destruction a frame to take effect. The fixture's runner pointer must not be used
    // from here on.
    Frames(1);
    car->isMove = true;
    Seconds(0.5);
    EXPECT_FLOAT_EQ(car->transform().position().z, 50);
}

TEST_F(CarControllerTest, CarMoveTweensThreeUnitsBackOverTwoSeconds) {
    car->CarMove();
    Seconds(1);
    EXPECT_NEAR(car->transform().position().z, 48.5f, 1e-3f) << "linear";
    // Together with the first second this passes the tween's 2 s by three frames, so rounding in
    // the frame times cannot leave it short.
    Seconds(1.05);
    EXPECT_NEAR(car->transform().position().z, 47, 1e-4f);
}

}  // namespace
}  // namespace starhop
