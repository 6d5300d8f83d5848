// The slider as a finger and the keys meet it: press, drag and release along it, its ends, the
// knob and fill following the value, and the keys stepping only the focused slider, whose focus
// mark alone shows.
#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "engine/frame_loop.h"
#include "engine/game_object.h"
#include "engine/input.h"
#include "engine/ui_image.h"
#include "engine/ui_rect_transform.h"
#include "engine/ui_slider.h"
#include "tests/support/engine_test.h"

namespace {

using engine::Vector2;

// A slider 600 px wide on the screen's x from 240 to 840, y 460..540, with a fill and a knob.
class SliderTest : public EngineTest {
protected:
    // The base set-up runs first, then the screen size and the scripted input are laid over it.
    // The script numbers its events by frame, so a test must run enough frames to reach an event
    // before it checks the outcome.
    void SetUp() override {
        EngineTest::SetUp();
        engine::Screen::SetSize(1080, 1920);
        engine::Input::SetSource(&script);
        slider = &MakeSlider("Slider", 500);
    }

    // Both anchors sit at the lower left corner, so for this parentless object the anchored
    // position is in screen pixels. The mark hangs under the knob and travels with it. Sliders
    // made here share the two counters, so a test that counts changes or ends should make only
    // one.
    engine::Slider& MakeSlider(const std::string& name, float y) {
        auto& object = engine::GameObject::Create(name);
        auto& rect = object.AddComponent<engine::RectTransform>();
        rect.anchorMin = rect.anchorMax = {0, 0};
        rect.sizeDelta = {600, 80};
        rect.SetAnchoredPosition({540, y});
        auto& made = object.AddComponent<engine::Slider>();
        made.fill = engine::Handle<engine::RectTransform>(&Child("Fill", object));
        made.knob = engine::Handle<engine::RectTransform>(&Child("Knob", object));
        made.focusMark =
            engine::Handle<engine::GameObject>(&Child("FocusMark", made.knob.Get()->gameObject()).gameObject());
        made.onValueChanged.AddListener([this] { ++changes; });
        made.onEndEdit.AddListener([this] { ++ends; });
        return made;
    }
    // Asks about the whole hierarchy: a mark under a hidden slider counts as not shown, whatever
    // its own flag says.
    [[nodiscard]] static bool MarkShown(const engine::Slider& of) { return of.focusMark.Get()->activeInHierarchy(); }
    static engine::RectTransform& Child(const char* name, engine::GameObject& parent) {
        auto& child = engine::GameObject::Create(name, &parent.transform());
        child.AddComponent<engine::Image>();
        return child.AddComponent<engine::RectTransform>();
    }

    engine::ScriptedInput script;
    engine::Slider* slider = nullptr;
    int changes = 0;
    int ends = 0;
};

TEST_F(SliderTest, APressSetsTheValueUnderTheFingerAndADragFollowsItPastTheEnds) {
    // The value is the pointer's x mapped over 240..840 and clamped: (390 - 240) / 600 = 0.25, and
    // 690 gives 0.75, while 1070 would give 1.38 and -50 a negative number.
    script.Press(1, {390, 500});  // a quarter along
    Frames(1);
    EXPECT_NEAR(slider->value(), 0.25F, 1e-4);
    EXPECT_TRUE(slider->dragging());
    EXPECT_EQ(ends, 0);
    script.Move(2, {690, 900});  // off the slider upwards: still its drag
    Frames(1);
    EXPECT_NEAR(slider->value(), 0.75F, 1e-4);
    script.Move(3, {1070, 500});
    Frames(1);
    EXPECT_EQ(slider->value(), 1.0F) << "clamped at the right end";
    script.Move(4, {-50, 500});
    script.Release(5);
    Frames(2);
    EXPECT_EQ(slider->value(), 0.0F) << "clamped at the left end";
    EXPECT_FALSE(slider->dragging());
    // One change each for 0.25, 0.75, 1 and 0; the release leaves the value at 0 and adds none.
    EXPECT_EQ(changes, 4);
    EXPECT_EQ(ends, 1) << "one edit, ended by the release";
    script.Move(6, {540, 500});
    Frames(2);
    EXPECT_EQ(slider->value(), 0.0F) << "a pointer moving without a press changes nothing";
}

TEST_F(SliderTest, FillAndKnobFollowTheValueAndAPressOnTheKnobReachesTheSlider) {
    // The false keeps the listeners quiet; the knob and the fill move all the same.
    slider->SetValue(0.6F, false);
    EXPECT_EQ(changes, 0) << "a shown value is not a change";
    const engine::RectTransform& knob = *slider->knob.Get();
    // Equal anchors pin the knob to one point of the width, while the fill stretches from 0 to
    // that point.
    EXPECT_FLOAT_EQ(knob.anchorMin.x, 0.6F);
    EXPECT_FLOAT_EQ(knob.anchorMax.x, 0.6F);
    EXPECT_FLOAT_EQ(slider->fill.Get()->anchorMin.x, 0.0F);
    EXPECT_FLOAT_EQ(slider->fill.Get()->anchorMax.x, 0.6F);
    // The knob lies over the slider and catches the pointer; the slider gets the press.
    const Vector2 onKnob = knob.ScreenRect().center();
    // The knob's centre is at 240 + 0.6 * 600 = 600, so the tap lands at 630 and gives 390 / 600 =
    // 0.65. A tap presses in one frame and releases in the next, hence two frames.
    script.Tap(1, {onKnob.x + 30, onKnob.y});
    Frames(2);
    EXPECT_NEAR(slider->value(), 0.65F, 1e-4);
    EXPECT_EQ(ends, 1);
    // NaN compares false with both ends, so a plain clamp would let it through.
    slider->SetValue(std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ(slider->value(), 0.0F);
}

TEST_F(SliderTest, TheKeysStepOnlyTheFocusedSliderWithinItsEndsAndOnlyItShowsItsMark) {
    engine::Slider& other = MakeSlider("Other", 300);
    slider->SetValue(0.5F);
    other.SetValue(0.5F);
    script.Key(1, engine::KeyCode::RightArrow);
    Frames(1);
    EXPECT_EQ(slider->value(), 0.5F) << "no slider has the focus yet";
    EXPECT_FALSE(MarkShown(*slider));
    EXPECT_FALSE(MarkShown(other));
    slider->Focus();
    EXPECT_TRUE(MarkShown(*slider));
    EXPECT_FALSE(MarkShown(other));
    // One key a frame: 0.5 + 0.05 - 0.05 - 0.05 = 0.45.
    script.Key(2, engine::KeyCode::RightArrow);
    script.Key(3, engine::KeyCode::LeftArrow);
    script.Key(4, engine::KeyCode::LeftArrow);
    Frames(3);
    EXPECT_NEAR(slider->value(), 0.45F, 1e-4);
    EXPECT_EQ(other.value(), 0.5F);
    script.Tap(5, {540, 300});  // pressing the other slider moves the focus to it
    // The tap takes frames 5 and 6 and lands on the middle of the other slider, so that one still
    // holds 0.5 when this key adds its step.
    script.Key(7, engine::KeyCode::RightArrow);
    Frames(3);
    EXPECT_NEAR(other.value(), 0.55F, 1e-4);
    EXPECT_NEAR(slider->value(), 0.45F, 1e-4);
    EXPECT_TRUE(MarkShown(other)) << "the mark went with the focus";
    EXPECT_FALSE(MarkShown(*slider));
    // A whole step from 0.55 would reach 1.55, so the result is held at exactly 1.
    other.keyStep = 1;
    script.Key(8, engine::KeyCode::RightArrow);
    Frames(1);
    EXPECT_EQ(other.value(), 1.0F);
    other.gameObject().SetActive(false);
    EXPECT_EQ(engine::Slider::Focused(), nullptr) << "a hidden slider lets the focus go";
    // Under a hidden slider the mark is inactive anyway; only after showing the slider again does
    // the check prove that the mark itself was switched off.
    other.gameObject().SetActive(true);
    EXPECT_FALSE(MarkShown(other)) << "shown again, it waits for the focus before wearing its mark";
}

}  // namespace
