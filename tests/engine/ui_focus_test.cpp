// The keyboard focus as a player without a pointer meets it: Tab order round the ends, the arrow
// keys to the nearest widget, Enter and Space on the focused button or else the default one, the
// ring that shows where the focus is, a panel's scrim that keeps the keys on the panel, a list
// that scrolls to what the keys reach, and a pointer press that takes the focus.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/game_object.h"
#include "engine/input.h"
#include "engine/time.h"
#include "engine/ui_button.h"
#include "engine/ui_focus.h"
#include "engine/ui_image.h"
#include "engine/ui_rect_transform.h"
#include "engine/ui_scroll_rect.h"
#include "engine/ui_slider.h"
#include "tests/support/engine_test.h"

namespace {

using engine::KeyCode;
using engine::Vector2;

// Runs the focus rules on a 1080 x 1920 screen with scripted keys and pointer, and records which
// buttons were clicked.
class FocusTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        engine::Screen::SetSize(1080, 1920);
        engine::Input::SetSource(&script);
    }
    // A button `size` big centred at `at` (screen pixels) under `parent`.
    engine::Button& MakeButton(const std::string& name, Vector2 at, Vector2 size = {200, 100},
                               engine::GameObject* parent = nullptr) {
        auto& object = engine::GameObject::Create(name, parent != nullptr ? &parent->transform() : nullptr);
        auto& rect = object.AddComponent<engine::RectTransform>();
        // Both anchors in the bottom-left corner make the anchored position a distance in pixels
        // from there, with y growing upwards, also under a full-screen panel.
        rect.anchorMin = rect.anchorMax = {0, 0};
        rect.sizeDelta = size;
        rect.SetAnchoredPosition(at);
        object.AddComponent<engine::Image>();
        auto& button = object.AddComponent<engine::Button>();
        button.onClick.AddListener([this, name] { clicks.push_back(name); });
        return button;
    }
    // A picture across the whole screen that takes the pointer.
    engine::GameObject& MakeScrim(const std::string& name) {
        auto& object = engine::GameObject::Create(name);
        auto& rect = object.AddComponent<engine::RectTransform>();
        rect.anchorMin = {0, 0};
        rect.anchorMax = {1, 1};
        rect.sizeDelta = {0, 0};
        object.AddComponent<engine::Image>();
        return object;
    }
    // Presses a key on the next frame and runs two frames, so that the press and what follows from
    // it are over on return. Shift goes down ahead of the key in the same frame and is let go one
    // frame later, so it is still held when the key is handled.
    void Key(KeyCode key, bool shift = false) {
        const std::int64_t at = engine::Time::frameCount() + 1;
        if (shift) script.KeyDown(at, KeyCode::Shift);
        script.Key(at, key);
        if (shift) script.KeyUp(at + 1, KeyCode::Shift);
        Frames(2);
    }
    [[nodiscard]] static std::string Focused() {
        const engine::GameObject* widget = engine::UiFocus::focused();
        return widget != nullptr ? widget->name() : "";
    }
    // Looks for the ring among the button's children. No such child, a hidden one or one with
    // another picture counts as off.
    [[nodiscard]] static bool RingOn(const engine::Button& button) {
        for (engine::Transform* child : button.transform().Children()) {
            const engine::GameObject& ring = child->gameObject();
            if (ring.name() == engine::UiFocus::kRingName)
                return ring.activeSelf() && ring.GetComponent<engine::Image>()->sprite == engine::UiFocus::kRingPicture;
        }
        return false;
    }

    engine::ScriptedInput script;
    std::vector<std::string> clicks;
};

TEST_F(FocusTest, TabStepsInDrawingOrderRoundTheEndsAndEnterPressesWhatItIsOn) {
    engine::Button& a = MakeButton("A", {540, 1500});
    engine::Button& b = MakeButton("B", {540, 1000});
    engine::Button& c = MakeButton("C", {540, 500});
    b.isDefault = true;
    // Three buttons that the focus must pass over, each for another reason: not interactable, not
    // focusable, and inactive. That leaves the 3 that Focusable returns.
    MakeButton("Off", {540, 300}).interactable = false;
    MakeButton("Skipped", {540, 200}).focusable = false;
    MakeButton("Hidden", {540, 100}).gameObject().SetActive(false);
    EXPECT_EQ(engine::UiFocus::Focusable().size(), 3U);

    Key(KeyCode::Tab);
    EXPECT_EQ(Focused(), "B") << "the first key shows the focus on the default button";
    EXPECT_TRUE(RingOn(b));
    // Each step goes on from the last, starting on B. Forward passes the end from C to A; with
    // Shift, B goes back to A, and A round the start to C.
    const struct {
        bool shift;
        const char* then;
    } steps[] = {{false, "C"}, {false, "A"}, {false, "B"}, {true, "A"}, {true, "C"}};
    for (const auto& step : steps) {
        Key(KeyCode::Tab, step.shift);
        EXPECT_EQ(Focused(), step.then);
    }
    EXPECT_TRUE(RingOn(c));
    EXPECT_FALSE(RingOn(a) || RingOn(b)) << "one ring, where the focus is";
    Key(KeyCode::Return);
    Key(KeyCode::Space);
    EXPECT_EQ(clicks, (std::vector<std::string>{"C", "C"}));
}

TEST_F(FocusTest, TheArrowKeysGoToTheNearestWidgetInTheirDirection) {
    // Two rows: a disc, a play button and a heart up right, like a song card, and a card below.
    MakeButton("Disc0", {200, 1200}, {190, 190});
    MakeButton("Play0", {900, 1160}, {230, 100});
    MakeButton("Heart0", {980, 1270}, {72, 72});
    MakeButton("Disc1", {200, 935}, {190, 190});
    MakeButton("Play1", {900, 895}, {230, 100});
    // Starts from a shown focus, because the first arrow on a hidden one would only reveal it and
    // the chain would lag one step.
    engine::UiFocus::Focus(*engine::GameObject::Find("Disc0"), true);
    // A chain of moves, each from where the last one ended. From Play1, Play0 is 265 straight up
    // while the heart is 375 up and 80 aside. From Disc0, Play0 is 700 right and 40 down, the
    // heart 780 right and 70 up. An arrow that finds no fitting widget leaves the focus: up from
    // Disc0 stays, though the heart is 70 higher, as it is far to the side.
    const struct {
        KeyCode key;
        const char* then;
    } steps[] = {
        {KeyCode::DownArrow, "Disc1"},  {KeyCode::DownArrow, "Disc1"},  // nothing further down
        {KeyCode::RightArrow, "Play1"}, {KeyCode::UpArrow, "Play0"},    // the card above, not its heart
        {KeyCode::UpArrow, "Heart0"},   {KeyCode::LeftArrow, "Play0"},  {KeyCode::LeftArrow, "Disc0"},
        {KeyCode::UpArrow, "Disc0"},    {KeyCode::RightArrow, "Play0"},  // the heart is above, not beside
    };
    for (const auto& step : steps) {
        Key(step.key);
        EXPECT_EQ(Focused(), step.then);
    }
}

TEST_F(FocusTest, APanelsScrimKeepsTheKeysOnThePanelAndClosingItHandsTheFocusBack) {
    MakeScrim("Backdrop");
    engine::Button& play = MakeButton("Play", {540, 1500});
    play.isDefault = true;
    MakeButton("Settings", {900, 1800});
    engine::GameObject& panel = MakeScrim("Panel");
    MakeButton("Timing", {540, 900}, {400, 100}, &panel);
    engine::Button& close = MakeButton("Close", {540, 700}, {400, 100}, &panel);
    close.isDefault = true;
    Key(KeyCode::DownArrow);
    EXPECT_EQ(Focused(), "Close");
    // Tab alternates between the panel's two buttons: from Close to Timing, Close, Timing. The odd
    // count ends off the default, so the Enter that follows shows that the focused button wins
    // over it.
    for (int k = 0; k < 3; ++k) {
        Key(KeyCode::Tab);
        EXPECT_TRUE(Focused() == "Timing" || Focused() == "Close") << Focused();
    }
    Key(KeyCode::Return);  // on Timing after three steps from Close
    EXPECT_EQ(clicks, (std::vector<std::string>{"Timing"}));
    panel.SetActive(false);
    // Tab lands on Play and not on Settings, the next in order: with its old widget gone, the
    // focus starts again at the default.
    Key(KeyCode::Tab);
    EXPECT_TRUE(RingOn(play)) << "the shown focus moves to the layer left, from its default";
    EXPECT_EQ(Focused(), "Play");
}

TEST_F(FocusTest, APointerPressTakesTheFocusAndHidesTheRingSoEnterPressesTheDefault) {
    engine::Button& ok = MakeButton("Ok", {540, 1000});
    ok.isDefault = true;
    engine::Button& other = MakeButton("Other", {540, 600});
    // The first Tab only shows the focus on the default, Ok; the second moves it to Other, away
    // from where the tap will land.
    Key(KeyCode::Tab);
    Key(KeyCode::Tab);
    ASSERT_TRUE(RingOn(other));
    script.Tap(engine::Time::frameCount() + 1, {540, 1000});
    Frames(3);
    EXPECT_EQ(Focused(), "Ok");
    EXPECT_FALSE(engine::UiFocus::shown());
    EXPECT_FALSE(RingOn(other) || RingOn(ok));
    Key(KeyCode::Return);
    EXPECT_EQ(clicks, (std::vector<std::string>{"Ok", "Ok"})) << "the tap, then Enter on the default";
    Key(KeyCode::DownArrow);
    EXPECT_EQ(Focused(), "Ok") << "the first key shows the focus where the press left it";
    EXPECT_TRUE(RingOn(ok));
}

TEST_F(FocusTest, LeftAndRightStepAFocusedSliderAndMoveOnlyAShownFocus) {
    engine::Button& button = MakeButton("Button", {540, 1200});
    button.isDefault = true;
    auto& object = engine::GameObject::Create("Slider");
    auto& rect = object.AddComponent<engine::RectTransform>();
    rect.anchorMin = rect.anchorMax = {0, 0};
    rect.sizeDelta = {600, 80};
    rect.SetAnchoredPosition({540, 800});
    auto& slider = object.AddComponent<engine::Slider>();
    slider.SetValue(0.5F);
    Key(KeyCode::RightArrow);
    EXPECT_EQ(Focused(), "") << "Left and Right steer a runner; they reveal nothing";
    // One press to show the focus on the default button, one to move from it at y 1200 to the
    // slider at 800.
    Key(KeyCode::DownArrow);
    Key(KeyCode::DownArrow);
    ASSERT_EQ(Focused(), "Slider");
    Key(KeyCode::RightArrow);
    EXPECT_NEAR(slider.value(), 0.55F, 1e-4);
    EXPECT_EQ(Focused(), "Slider");
    EXPECT_FALSE(RingOn(button));
    Key(KeyCode::Return);
    EXPECT_EQ(clicks, std::vector<std::string>{"Button"}) << "a slider has nothing to press: Enter is the default's";
    EXPECT_EQ(Focused(), "Slider");
    // Up is not taken by the slider, so it leads back out.
    Key(KeyCode::UpArrow);
    EXPECT_EQ(Focused(), "Button");
}

TEST_F(FocusTest, AWidgetTheKeysReachInAScrollViewIsScrolledToTheMiddle) {
    engine::GameObject& view = MakeScrim("ScrollView");
    auto& scroll = view.AddComponent<engine::ScrollRect>();
    engine::GameObject& content = engine::GameObject::Create("Content", &view.transform());
    auto& contentRect = content.AddComponent<engine::RectTransform>();
    contentRect.anchorMin = contentRect.anchorMax = {0.5F, 1};
    // Anchor and pivot at the top centre pin the content's top edge to the view's, so its 20 rows
    // of 250, 5000 in all, hang down from there.
    contentRect.pivot = {0.5F, 1};
    contentRect.sizeDelta = {1000, 250 * 20};
    scroll.content = engine::Handle<engine::RectTransform>(&contentRect);
    for (int k = 0; k < 20; ++k) {
        engine::Button& item = MakeButton("Item" + std::to_string(k), {0, 0}, {900, 200}, &content);
        auto& itemRect = *item.GetComponent<engine::RectTransform>();
        itemRect.anchorMin = itemRect.anchorMax = {0.5F, 1};
        itemRect.SetAnchoredPosition({0, -125.0F - 250.0F * static_cast<float>(k)});
    }
    Key(KeyCode::Tab);
    for (int k = 0; k < 10; ++k) Key(KeyCode::DownArrow);
    ASSERT_EQ(Focused(), "Item10");
    const engine::Rect shown = engine::UiFocus::focused()->GetComponent<engine::RectTransform>()->ScreenRect();
    // 960 is half of the 1920 screen. Item 10's centre lies 125 + 250 x 10 = 2625 down, so the
    // list must have moved by 2625 - 960 = 1665, within the 5000 - 1920 = 3080 it can go.
    EXPECT_NEAR(shown.center().y, 960, 1) << "in the middle of the view";
    // Nine presses reach Item19 and the other three find nothing below. Centring it would need
    // 4875 - 960 = 3915, more than 3080, so the offset stops at its limit.
    for (int k = 0; k < 12; ++k) Key(KeyCode::DownArrow);
    EXPECT_EQ(Focused(), "Item19");
    EXPECT_NEAR(scroll.offset(), scroll.maxOffset(), 1e-3) << "no further than the end";
}

}  // namespace
