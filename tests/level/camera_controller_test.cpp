/*
 * Tests the camera's two jobs, following the runner in depth and shaking, and how they combine.
 * Following writes z alone, while a shake offsets the camera along its own right and up axes, so
 * both can run in the same frame. Shake records the start position and strength, then frames apply
 * random jitter until the duration is over. Tests that compare exact jitter reseed the shared
 * random generator, so nothing else may draw from it in between.
 */
#include "level/camera_controller.h"

#include <vector>

#include "engine/game_object.h"
#include "engine/random.h"
#include "engine/transform.h"
#include "tests/level/level_test_support.h"

namespace starhop {
namespace {

using engine::GameObject;
using engine::Vector3;
using leveltest::ExpectNear;

class CameraControllerTest : public leveltest::LevelTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        runner = &GameObject::Create("Player").AddComponent<PlayerController>();
        runner->transform().SetPosition({0.4f, 0, 10});
        GameObject& object = GameObject::Create("Main Camera");
        object.transform().SetPosition({0.2f, 3.5f, 0});
        // A roll about z leaves the forward axis on world z, so the jitter stays in the x-y plane
        // and never disturbs the followed depth.
        object.transform().SetEulerAngles({0, 0, 30});  // rolled: its right and up axes are not the world's
        camera = &object.AddComponent<CameraController>();
        camera->isFollow = true;
        camera->duration = 0.5f;
        camera->maxStrength = 0.2f;
    }

    // The camera's offset from `from` in its own right, up and forward axes.
    [[nodiscard]] Vector3 OwnAxesOffset(Vector3 from) const {
        // The three axes are unit length and perpendicular, so each dot product is the offset's
        // component along that axis.
        const engine::Transform& t = camera->transform();
        const Vector3 d = t.position() - from;
        return {Vector3::Dot(d, t.right()), Vector3::Dot(d, t.up()), Vector3::Dot(d, t.forward())};
    }

    PlayerController* runner = nullptr;
    CameraController* camera = nullptr;
};

TEST_F(CameraControllerTest, FollowSetsOnlyTheDepthThreeBehindTheRunner) {
    Frames(1);
    EXPECT_EQ(camera->playerController.Get(), runner) << "looked up at start";
    // Depth is the runner's z minus 3, here 10 - 3 = 7; x and y keep the values from SetUp
    // although the runner stands elsewhere.
    ExpectNear(camera->transform().position(), {0.2f, 3.5f, 7});
    runner->transform().SetPosition({-0.8f, 0.9f, 42});
    Frames(1);
    ExpectNear(camera->transform().position(), {0.2f, 3.5f, 39});

    camera->isFollow = false;
    runner->transform().SetPosition({0, 0, 60});
    Frames(1);
    // Had following gone on, the depth would be 60 - 3 = 57.
    EXPECT_FLOAT_EQ(camera->transform().position().z, 39);
}

TEST_F(CameraControllerTest, ShakeJittersWithinStrengthAroundTheStartAndKeepsTheLastOffset) {
    engine::Random::InitState(5);
    Frames(1);
    const Vector3 start = camera->transform().position();
    camera->Shake();
    EXPECT_TRUE(camera->isShake);
    EXPECT_FLOAT_EQ(camera->strength, 0.2f);
    ExpectNear(camera->initialCameraPosition, start);

    float largest = 0;
    int frames = 0;
    // The frame limit ends the loop with a failed count, instead of a hang, if isShake is never
    // cleared.
    while (camera->isShake && frames < 100) {
        Frames(1);
        ++frames;
        const Vector3 offset = OwnAxesOffset(start);
        EXPECT_NEAR(offset.z, 0, 1e-4f) << "only along its right and up axes";
        const float size = std::sqrt(offset.x * offset.x + offset.y * offset.y);
        EXPECT_LE(size, 0.2f + 1e-4f);
        largest = std::max(largest, size);
    }
    // A duration of 0.5 s at 60 frames a second gives 30 frames.
    EXPECT_EQ(frames, 30);
    EXPECT_GT(largest, 0.05f);
    EXPECT_FLOAT_EQ(camera->strength, 0);
    EXPECT_FLOAT_EQ(camera->remainingShakeTime, 0);

    // Not put back: the last jitter stays, and following moves only the depth.
    const Vector3 after = camera->transform().position();
    EXPECT_GT((after - start).Magnitude(), 0);
    runner->transform().SetPosition({0.4f, 0, 20});
    Frames(1);
    ExpectNear(camera->transform().position(), {after.x, after.y, 17});
}

TEST_F(CameraControllerTest, PositiveRemainingShakeTimeMakesTheFirstShakeAddUp) {
    camera->remainingShakeTime = 3.0f / 60.0f;  // three frames
    Frames(1);
    const Vector3 start = camera->transform().position();
    const engine::Transform& t = camera->transform();
    engine::Random::InitState(9);
    std::vector<engine::Vector2> draws;
    // Records the offsets the shake is about to draw; the same seed is set again below, so frame k
    // must use draws[k].
    for (int k = 0; k < 6; ++k) draws.push_back(RandomInsideUnitCircle());
    engine::Random::InitState(9);
    camera->Shake();

    Vector3 expected = start;
    for (int k = 0; k < 6; ++k) {
        Frames(1);
        // While time remains, offsets pile up: the third frame is at start + 0.2 * (d0 + d1 + d2).
        // From the fourth on, each is start + 0.2 * dk alone.
        if (k >= 3) expected = start;  // the time has run out: jitter around the start again
        expected = expected + t.right() * (draws[static_cast<std::size_t>(k)].x * 0.2f) +
                   t.up() * (draws[static_cast<std::size_t>(k)].y * 0.2f);
        ExpectNear(t.position(), expected, 1e-4f);
    }
    Seconds(0.5);
    EXPECT_FLOAT_EQ(camera->remainingShakeTime, 0) << "every shake leaves it at 0";
}

TEST_F(CameraControllerTest, FirstOfOverlappingShakesToEndStopsThemAll) {
    Frames(1);
    camera->Shake();
    Seconds(0.25);
    camera->Shake();
    // Now 0.52 s in: the first shake has ended at 0.5 s, and the second would run until 0.75 s but
    // is stopped with it.
    Seconds(0.27);
    EXPECT_FALSE(camera->isShake);
    const Vector3 still = camera->transform().position();
    Frames(5);
    ExpectNear(camera->transform().position(), still);
    Seconds(0.3);  // the second routine ends without effect on the position
    ExpectNear(camera->transform().position(), still);
}

}  // namespace
}  // namespace starhop
