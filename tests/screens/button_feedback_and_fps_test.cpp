/*
 * Checks the scale animation of a pressed button and the frame rate overlay by stepping the frame
 * loop by hand. Components are added to fresh game objects, pointer and switch calls are made
 * directly, and Frames then lets a number of fixed 1/60 s steps pass before the result is read.
 * Timings thus follow from the frame count, not from the wall clock.
 */
#include <gtest/gtest.h>

#include <memory>

#include "engine/frame_loop.h"
#include "engine/game_object.h"
#include "engine/input.h"
#include "engine/time.h"
#include "engine/transform.h"
#include "engine/ui_immediate.h"
#include "screens/btn_click_play_sound.h"
#include "screens/fps_display.h"
#include "tests/support/engine_test.h"

namespace starhop {
namespace {

class ButtonFeedback : public EngineTest {
protected:
};

void ExpectScale(const engine::Transform& t, engine::Vector3 want) {
    const engine::Vector3 s = t.localScale();
    EXPECT_NEAR(s.x, want.x, 1e-4);
    EXPECT_NEAR(s.y, want.y, 1e-4);
    EXPECT_NEAR(s.z, want.z, 1e-4);
}

TEST_F(ButtonFeedback, ShrinksWhilePressedAndGrowsBackInATenthOfASecondEach) {
    engine::GameObject& button = engine::GameObject::Create("Button");
    auto& feedback = button.AddComponent<BtnClickPlaySound>();
    feedback.OnPointerDown({});
    Frames(3);  // 0.05 s: half way, linearly
    ExpectScale(button.transform(), {0.925F, 0.925F, 0.5F});
    // Seven frames in all make 0.117 s, past the tenth of a second, so the scale must have stopped
    // at its end value without overshooting.
    Frames(4);
    ExpectScale(button.transform(), {0.85F, 0.85F, 0});
    feedback.OnPointerUp({});
    Frames(7);
    // Depth went from 1 to 0 during the press and the release leaves it there; x and y alone
    // return to 1.
    ExpectScale(button.transform(), {1, 1, 0});
}

TEST_F(ButtonFeedback, AMirroredButtonKeepsItsScale) {
    engine::GameObject& button = engine::GameObject::Create("Mirrored");
    button.transform().SetLocalScale({-1, 1, 1});
    auto& feedback = button.AddComponent<BtnClickPlaySound>();
    feedback.OnPointerDown({});
    Frames(10);
    // Ten frames, 0.167 s, outlast the animation, so a shrink would show by now.
    ExpectScale(button.transform(), {-1, 1, 1});
    feedback.OnPointerUp({});
    Frames(10);
    ExpectScale(button.transform(), {-1, 1, 1});
}

TEST_F(ButtonFeedback, FrameRateOverlaySmoothsTheFrameTimeAndSizesItsLabel) {
    engine::Screen::SetSize(1080, 1920);
    FPSDisplay::SetShown(true);
    auto& overlay = engine::GameObject::Create("FPS").AddComponent<FPSDisplay>();
    // Each frame closes a tenth of the remaining gap, so 400 of them wipe out the starting value.
    Frames(400);  // the fixed clock runs at 60 frames per second
    EXPECT_NEAR(overlay.deltaTime, 1.0F / 60, 1e-5);
    const FPSDisplay::Label& label = overlay.OnGUI();
    EXPECT_EQ(label.text, "16.7 ms (60 fps)");
    EXPECT_EQ(label.height, 38);
    EXPECT_EQ(label.fontSize, 38);
    EXPECT_EQ(label.width, 1080);

    // One frame of 1/30 s moves the reading a tenth of the way.
    overlay.deltaTime = 1.0F / 60;
    engine::FrameLoop::SetClock(std::make_unique<engine::FixedStepClock>(1.0 / 30));
    Frames(1);
    EXPECT_NEAR(overlay.deltaTime, 1.0F / 60 + (1.0F / 30 - 1.0F / 60) * 0.1F, 1e-6);
    // 16.67 ms plus a tenth of the 16.67 ms gap is 18.33 ms, and 1000 / 18.33 = 54.5 is shown as
    // 55.
    EXPECT_EQ(overlay.label().text, "18.3 ms (55 fps)");
}

TEST_F(ButtonFeedback, FrameRateOverlayIsOffUntilSwitchedOnAndTheSwitchIsKept) {
    // Clearing first makes the count cover just the one frame run here.
    const auto drawn = [] {
        engine::ImmediateGui::Clear();
        Frames(1);
        return engine::ImmediateGui::count();
    };
    auto& overlay = engine::GameObject::Create("FPS").AddComponent<FPSDisplay>();
    EXPECT_EQ(drawn(), 0U) << "a player never asked for it";
    FPSDisplay::SetShown(true);
    EXPECT_TRUE(overlay.shown());
    EXPECT_EQ(drawn(), 1U);

    engine::FrameLoop::Reset();  // the next level
    // No SetShown call comes before the next check: a new overlay follows the static switch.
    auto& next = engine::GameObject::Create("FPS").AddComponent<FPSDisplay>();
    EXPECT_EQ(drawn(), 1U);
    FPSDisplay::SetShown(false);
    EXPECT_FALSE(next.shown());
    EXPECT_EQ(drawn(), 0U);
    EXPECT_FALSE(FPSDisplay::Shown());
}

}  // namespace
}  // namespace starhop
