/*
 * Checks the camera's conversions between screen and world points and the choice of the main
 * camera. The fixture fixes a portrait screen, so the pixel coordinates and the aspect ratio in
 * the tests have known values. A screen point carries its distance along the view direction in z,
 * and the two conversions are tested against hand-computed points and against each other.
 */
#include "engine/camera.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/frame_loop.h"
#include "engine/game_object.h"
#include "engine/input.h"
#include "tests/support/engine_test.h"

namespace {

using engine::Camera;
using engine::Vector3;

class CameraTest : public EngineTest {
protected:
    void SetUp() override {
        // The base set-up runs first and the screen size is set on top of it. 1080 by 1920 gives
        // an aspect of 0.5625 and puts the centre at (540, 960), which the tests below rely on.
        EngineTest::SetUp();
        engine::Screen::SetSize(1080, 1920);
    }

    static Camera& MakeCamera(const char* name, bool tagged = true) {
        auto& object = engine::GameObject::Create(name);
        if (tagged) object.SetTag("MainCamera");
        return object.AddComponent<Camera>();
    }
};

// The tolerance is absolute and applies to each axis, in whatever unit that axis has: world units
// or pixels.
void ExpectNear(Vector3 actual, Vector3 expected, float tolerance = 1e-3f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

TEST_F(CameraTest, ScreenPointsMapOntoTheViewFrustum) {
    Camera& camera = MakeCamera("Main Camera");
    camera.fieldOfView = 90;  // half height = distance
    camera.transform().SetPosition({1, 2, 3});
    EXPECT_FLOAT_EQ(camera.aspect(), 1080.0f / 1920.0f);
    // The centre lies on the forward axis; the top edge at the half height; the right edge at
    // the half width (height times aspect).
    ExpectNear(camera.ScreenToWorldPoint({540, 960, 10}), {1, 2, 13});
    // At 90 degrees the half height at distance 10 is 10, so y is 2 + 10 = 12.
    ExpectNear(camera.ScreenToWorldPoint({540, 1920, 10}), {1, 12, 13});
    ExpectNear(camera.ScreenToWorldPoint({1080, 960, 10}), {1 + 10 * 1080.0f / 1920.0f, 2, 13});
    // At distance 0 every point is the camera's position.
    ExpectNear(camera.ScreenToWorldPoint({0, 0, 0}), {1, 2, 3});
}

TEST_F(CameraTest, WorldToScreenUndoesScreenToWorldUnderRotation) {
    Camera& camera = MakeCamera("Main Camera");
    camera.transform().SetPosition({0, 4, -6});
    camera.transform().SetEulerAngles({20, 10, 0});
    // Differs from the screen's own 0.5625, so the round trip fails if only one of the two
    // conversions uses it.
    camera.SetAspect(0.5f);
    // The last point lies outside the screen: neither conversion may clamp to the visible area.
    const Vector3 points[] = {{540, 960, 5}, {0, 0, 12}, {1000, 1800, 30}, {-200, 2500, 2}};
    for (const Vector3& screen : points) {
        ExpectNear(camera.WorldToScreenPoint(camera.ScreenToWorldPoint(screen)), screen, 5e-2f);
    }
    EXPECT_LT(camera.WorldToScreenPoint(camera.transform().position() - camera.transform().forward()).z, 0)
        << "behind the camera";
    // This point is level with the camera, at depth 0, where a plain perspective division would
    // divide by zero. Only a finite result is required.
    const Vector3 inPlane = camera.WorldToScreenPoint(camera.transform().position() + camera.transform().right());
    EXPECT_TRUE(std::isfinite(inPlane.x));
}

TEST_F(CameraTest, RayGoesFromTheCameraThroughTheScreenPoint) {
    Camera& camera = MakeCamera("Main Camera");
    camera.transform().SetPosition({0, 1, 0});
    const engine::Ray ray = camera.ScreenPointToRay({540, 960});
    ExpectNear(ray.origin, {0, 1, 0});
    ExpectNear(ray.direction, {0, 0, 1});
}

TEST_F(CameraTest, MainIsTheFirstActiveEnabledCameraTaggedMainCamera) {
    EXPECT_EQ(Camera::main(), nullptr);
    MakeCamera("Untagged", false);
    Camera& first = MakeCamera("First");
    Camera& second = MakeCamera("Second");
    // Both tagged cameras qualify here, and the one created earlier wins; the untagged one, older
    // still, is passed over.
    EXPECT_EQ(Camera::main(), &first);
    first.gameObject().SetActive(false);
    EXPECT_EQ(Camera::main(), &second);
    second.SetEnabled(false);
    EXPECT_EQ(Camera::main(), nullptr);
    first.gameObject().SetActive(true);
    EXPECT_EQ(Camera::main(), &first);
    engine::Destroy(first.gameObject());
    // Destruction waits for the end of the frame, so one has to run before the first camera is
    // really gone.
    engine::FrameLoop::RunFrames(1);
    second.SetEnabled(true);
    EXPECT_EQ(Camera::main(), &second);
}

}  // namespace
