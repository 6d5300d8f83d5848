/*
 * Checks what happens to level items once the runner has passed them. Most tests call the static
 * TakeOutOfPlay directly on one object, which needs no box or collision; the last one moves a real
 * trigger box through a row of items, so the same handling is reached through physics. The tag
 * decides whether an object is switched off, while components on it get extra clean-up first: a
 * flycam loses its tweens and a car stops driving. A missed star also reports to the runner
 * through PlayerController::ins, which therefore has to be set before the combo is tested.
 */
#include "level/box_check_behide_player.h"

#include <string>

#include "engine/game_object.h"
#include "engine/physics.h"
#include "engine/tween.h"
#include "level/car_controller.h"
#include "level/flycam_controller.h"
#include "level/player_controller.h"
#include "tests/level/level_test_support.h"

namespace starhop {
namespace {

using engine::GameObject;

class BoxCheckBehidePlayerTest : public leveltest::LevelTest {};

struct Passed {
    std::string name;
    std::string tag;
    bool takenOut;
};

TEST_F(BoxCheckBehidePlayerTest, PassedItemsAreTakenOutByTag) {
    // The tag decides, not the name: "Star" is switched off when tagged Star but stays on when
    // tagged Diamond. The flycam and car rows carry no controller component, so the call has to
    // cope without one.
    const Passed cases[] = {
        {"Star", "Star", true},   {"Obstacles", "Obstacles", true}, {"Flycam", "Obstacles", true},
        {"CarBlue", "Car", true}, {"Star", "Diamond", false},       {"Sign", "Untagged", false},
        {"Road", "Road", false},
    };
    for (const Passed& item : cases) {
        GameObject& object = GameObject::Create(item.name);
        object.SetTag(item.tag);
        BoxCheckBehidePlayer::TakeOutOfPlay(object);
        EXPECT_EQ(!object.activeSelf(), item.takenOut) << item.name << " tagged " << item.tag;
    }
}

TEST_F(BoxCheckBehidePlayerTest, AStarThatGetsPastTheRunnerBreaksTheCombo) {
    GameObject& runnerObject = GameObject::Create("Player");
    auto& runner = runnerObject.AddComponent<PlayerController>();
    PlayerController::ins = engine::Handle<PlayerController>(&runner);
    Frames(1);  // a frame's step, within which a star at the runner is due
    // Contact comes before the take-out, in the order of play. Each meeting adds 1 to the combo
    // for either tag, and the take-out that follows must not reset it.
    const auto meet = [&](const char* tag) {
        GameObject& star = GameObject::Create("Star");
        star.SetTag(tag);
        runner.OnItemContact(star);
        BoxCheckBehidePlayer::TakeOutOfPlay(star);  // met stars are gone: passing them breaks nothing
    };
    meet("Star");
    meet("Diamond");
    meet("Star");
    EXPECT_EQ(runner.combo, 3);
    GameObject& missed = GameObject::Create("Star");
    // A missed diamond stays switched on, as the table above shows, yet it still resets the combo
    // from 3 to 0.
    missed.SetTag("Diamond");
    BoxCheckBehidePlayer::TakeOutOfPlay(missed);
    EXPECT_EQ(runner.combo, 0);
    meet("Star");
    EXPECT_EQ(runner.combo, 1);
    EXPECT_EQ(runner.longestCombo, 3);
    // The handle is static and outlives this test, so it is cleared to keep the runner from
    // leaking into the next one.
    PlayerController::ins = {};
}

TEST_F(BoxCheckBehidePlayerTest, FlycamTweensAreKilledBeforeItIsSwitchedOff) {
    GameObject& object = GameObject::Create("Flycam2");
    object.SetTag("Obstacles");
    auto& flycam = object.AddComponent<FlycamController>();
    flycam.posXStartMove = 0.5f;
    flycam.StartMove(false);
    // At 60 frames a second this is a third of the way into the one-second fly-in, so tweens are
    // certainly running when the object is taken out.
    Frames(20);  // passed during its fly-in
    BoxCheckBehidePlayer::TakeOutOfPlay(object);
    EXPECT_FALSE(object.activeSelf());
    EXPECT_FALSE(engine::Tweens::IsTweening(object));

    // Reused at a new place: no left-over tween drags it back toward the old one.
    object.transform().SetPosition({-2.6f, 0.3f, 40});
    object.SetActive(true);
    // Longer than the whole fly-in, so a surviving tween would have had time to move the object.
    Seconds(1.2);
    leveltest::ExpectNear(object.transform().position(), {-2.6f, 0.3f, 40});
}

TEST_F(BoxCheckBehidePlayerTest, OtherObstaclesKeepTheirTweens) {
    GameObject& object = GameObject::Create("Obstacles");
    object.SetTag("Obstacles");
    // Switching an object off does not end its tweens by itself; the flycam needs its explicit
    // kill for that reason.
    engine::Tweens::MoveX(object.transform(), 3, 1);
    BoxCheckBehidePlayer::TakeOutOfPlay(object);
    EXPECT_FALSE(object.activeSelf());
    EXPECT_TRUE(engine::Tweens::IsTweening(object));
}

TEST_F(BoxCheckBehidePlayerTest, PassedCarStopsDriving) {
    GameObject& object = GameObject::Create("TruckBlue");
    object.SetTag("Car");
    auto& car = object.AddComponent<CarController>();
    car.isMove = true;
    BoxCheckBehidePlayer::TakeOutOfPlay(object);
    // The flag must be cleared as well, or a car switched on again for reuse would start driving
    // without being told to.
    EXPECT_FALSE(car.isMove);
    EXPECT_FALSE(object.activeSelf());
}

}  // namespace
}  // namespace starhop

namespace starhop {
namespace {

// The box as the scene has it: a kinematic trigger behind the runner, moving with it.
TEST_F(BoxCheckBehidePlayerTest, ItemsEnteringTheBoxAreRecycledButDiamondsStay) {
    GameObject& box = GameObject::Create("BoxCheckBehidePlayer");
    box.AddComponent<engine::BoxCollider>().isTrigger = true;
    box.AddComponent<engine::Rigidbody>().isKinematic = true;
    box.AddComponent<BoxCheckBehidePlayer>();
    box.transform().SetPosition({0, 0, 0});

    // The explicit reference return type matters: plain deduction would drop the reference and try
    // to return a copy of the object.
    auto item = [](const char* name, const char* tag, float depth) -> GameObject& {
        GameObject& object = GameObject::Create(name);
        object.SetTag(tag);
        object.AddComponent<engine::BoxCollider>().size = {0.3f, 0.3f, 0.3f};
        object.transform().SetPosition({0.2f, 0.5f, depth});
        return object;
    };
    GameObject& star = item("Star", "Star", 3);
    GameObject& diamond = item("Star", "Diamond", 4);
    GameObject& car = item("CarYellow", "Car", 5);
    car.AddComponent<CarController>().isMove = true;

    Frames(1);
    EXPECT_TRUE(star.activeSelf() && diamond.activeSelf() && car.activeSelf()) << "not reached yet";
    // Steps of 0.5 are exact in floating point and land on depths 3, 4 and 5, so the box is level
    // with each item for one frame and cannot jump over it.
    for (float depth = 0; depth <= 6; depth += 0.5f) {
        box.transform().SetPosition({0, 0, depth});
        Frames(1);
    }
    EXPECT_FALSE(star.activeSelf());
    EXPECT_FALSE(car.activeSelf());
    EXPECT_FALSE(car.GetComponent<CarController>()->isMove);
    EXPECT_TRUE(diamond.activeSelf()) << "a passed diamond is not recycled";
}

}  // namespace
}  // namespace starhop
