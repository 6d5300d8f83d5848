// Rotate, MoveToward and AutoRound.
#include "engine/game_object.h"
#include "engine/random.h"
#include "engine/time.h"
#include "level/auto_round.h"
#include "level/move_toward.h"
#include "level/rotate.h"
#include "tests/level/level_test_support.h"

namespace starhop {
namespace {

using engine::GameObject;
using engine::Quaternion;
using engine::Vector3;
using leveltest::ExpectNear;

// The angle between two rotations, in degrees.
float AngleBetween(Quaternion a, Quaternion b) {
    // The absolute value is taken because a quaternion and its negation stand for the same
    // rotation.
    const float dot = std::fabs(a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w);
    // The dot product is the cosine of half the angle, hence the doubling. Rounding can lift it
    // just above 1, where acos gives NaN, so it is capped first.
    return 2.0f * std::acos(std::min(1.0f, dot)) * engine::mathf::Rad2Deg;
}

class SmallBehavioursTest : public leveltest::LevelTest {};

TEST_F(SmallBehavioursTest, RotateTurnsByItsSpeedEveryFrameAboutItsOwnAxis) {
    GameObject& object = GameObject::Create("Diamond");
    object.transform().SetLocalEulerAngles({90, 0, 0});  // own axes differ from the world's
    auto& rotate = object.AddComponent<Rotate>();
    rotate.rotateVec = {0, 2, 0};  // not unit: only the direction counts
    rotate.rotateSpeed = 6;
    const Quaternion start = object.transform().localRotation();
    Frames(10);
    // Ten frames at 6 degrees make 60. Multiplying on the right turns about the object's own y
    // axis; on the left it would be the world's.
    const Quaternion expected = start * Quaternion::AngleAxis(60, {0, 1, 0});
    EXPECT_NEAR(AngleBetween(object.transform().localRotation(), expected), 0, 0.05f);

    // The angle is per frame: at 120 frames per second the same second turns twice as far.
    engine::FrameLoop::Reset();
    engine::FrameLoop::SetClock(std::make_unique<engine::FixedStepClock>(1.0 / 120.0));
    GameObject& fast = GameObject::Create("Fast");
    auto& spin = fast.AddComponent<Rotate>();
    spin.rotateVec = {0, 0, 1};
    spin.rotateSpeed = 1;
    // 120 frames of 1/120 s make one second, and at 1 degree a frame they turn 120 degrees.
    Frames(120);
    EXPECT_NEAR(AngleBetween(fast.transform().localRotation(), Quaternion::AngleAxis(120, {0, 0, 1})), 0, 0.05f);
}

TEST_F(SmallBehavioursTest, RandomRotateSpeedDrawsFiveSixOrSeven) {
    GameObject& object = GameObject::Create("Diamond");
    auto& rotate = object.AddComponent<Rotate>();
    engine::Random::InitState(7);
    bool seen[8] = {};
    for (int k = 0; k < 200; ++k) {
        rotate.RandomRotateSpeed();
        ASSERT_GE(rotate.rotateSpeed, 5);
        ASSERT_LE(rotate.rotateSpeed, 7);
        ASSERT_EQ(rotate.rotateSpeed, std::floor(rotate.rotateSpeed));
        // The speed itself is the index. The asserts above leave the test on a bad value, so only
        // 5 to 7 get here.
        seen[static_cast<int>(rotate.rotateSpeed)] = true;
    }
    EXPECT_TRUE(seen[5] && seen[6] && seen[7]);
}

TEST_F(SmallBehavioursTest, MoveTowardStopsExactlyOnItsTargetWhichDefaultsToTheOrigin) {
    GameObject& piece = GameObject::Create("Obstacles");
    piece.transform().SetPosition({3, 0, 4});
    auto& move = piece.AddComponent<MoveToward>();
    move.speedMoveToward = 3;
    Seconds(1);
    // The start is 5 units from the origin, so 3 units in the first second leave 2/5 of the way:
    // (1.2, 0, 1.6).
    ExpectNear(piece.transform().position(), Vector3{3, 0, 4} * (2.0f / 5.0f), 1e-3f);
    Seconds(1);
    // Only 2 units were left for a second that can cover 3, so an overshoot would show here.
    EXPECT_EQ(piece.transform().position(), Vector3{}) << "never-set target is the world origin";

    move.SetPosMoveToward({0, 0, 0.5f});
    Frames(1);
    ExpectNear(piece.transform().position(), {0, 0, 0.05f});
    Seconds(1);
    EXPECT_EQ(piece.transform().position(), (Vector3{0, 0, 0.5f}));
}

TEST_F(SmallBehavioursTest, AutoRoundTurnsMinusThirtyDegreesPerSecondAboutDepthOnceRoundAndResetsOnEnable) {
    GameObject& object = GameObject::Create("Helix");
    // Turned before the component is added, so that there is a rotation to clear.
    object.transform().SetEulerAngles({0, 45, 0});
    auto& round = object.AddComponent<AutoRound>();
    EXPECT_EQ(object.transform().rotation(), Quaternion::identity()) << "enabling clears the rotation";
    Seconds(1);
    EXPECT_EQ(object.transform().rotation(), Quaternion::identity()) << "isRound is off by default";

    round.isRound = true;
    Seconds(1);
    // A turn the wrong way would be 60 degrees off, so the sign is checked too.
    EXPECT_NEAR(AngleBetween(object.transform().rotation(), Quaternion::AngleAxis(-30, {0, 0, 1})), 0, 0.05f);

    object.SetActive(false);
    object.SetActive(true);
    // isRound is still on, but no frame runs after the object is enabled again, so the rotation is
    // as the reset left it.
    EXPECT_NEAR(AngleBetween(object.transform().rotation(), Quaternion::identity()), 0, 1e-3f);
}

}  // namespace
}  // namespace starhop
