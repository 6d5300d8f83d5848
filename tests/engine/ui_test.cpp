/*
 * Checks how widgets are laid out on a 1080 by 1920 screen, how text is measured, and how a
 * scripted pointer turns into button clicks. Layout tests build rectangles from anchors, pivot,
 * size and scale and compare the resulting screen rectangle with numbers worked out by hand.
 * Pointer tests queue presses and releases by frame number, run the frame loop that far, and then
 * read the click and pointer counters kept beside each button. Objects are made through the
 * engine, so the fixture's set-up has to run before any widget is created.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "engine/font_metrics.h"
#include "engine/frame_loop.h"
#include "engine/game_object.h"
#include "engine/input.h"
#include "engine/tween.h"
#include "engine/ui_button.h"
#include "engine/ui_event_system.h"
#include "engine/ui_image.h"
#include "engine/ui_rect_transform.h"
#include "engine/ui_text.h"
#include "tests/support/engine_test.h"

namespace {

using engine::Rect;
using engine::RectTransform;
using engine::Vector2;

class UiTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        engine::Screen::SetSize(1080, 1920);
        engine::Input::SetSource(&script);
    }

    // A widget of `size` centred on `position` of the screen (or of its parent's rectangle).
    static engine::GameObject& Widget(const std::string& name, Vector2 position, Vector2 size,
                                      engine::Transform* parent = nullptr) {
        // Without a parent the anchor is the screen's lower left corner, so positions read as
        // screen pixels; with one it is the parent's centre, so {0, 0} means centred in it. Either
        // way both anchors coincide and the size is exactly `size`.
        auto& object = engine::GameObject::Create(name, parent);
        auto& rect = object.AddComponent<RectTransform>();
        rect.anchorMin = rect.anchorMax = parent == nullptr ? Vector2{0, 0} : Vector2{0.5f, 0.5f};
        rect.sizeDelta = size;
        rect.SetAnchoredPosition(position);
        return object;
    }

    engine::ScriptedInput script;
};

// Compares within a thousandth of a pixel, since anchors and scales are multiplied in floats.
void ExpectRect(const Rect& actual, const Rect& expected) {
    EXPECT_NEAR(actual.x, expected.x, 1e-3f);
    EXPECT_NEAR(actual.y, expected.y, 1e-3f);
    EXPECT_NEAR(actual.width, expected.width, 1e-3f);
    EXPECT_NEAR(actual.height, expected.height, 1e-3f);
}

TEST_F(UiTest, ScreenRectFollowsAnchorsPivotSizeAndScale) {
    // On each axis the size is the anchor span plus sizeDelta, and the pivot is the point that the
    // position places and the scale leaves fixed. Stretched case: 1080 - 20 = 1060 wide, starting
    // at 10. Scaled case: 200 * 0.85 = 170 wide, starting at 540 - 85 = 455.
    struct Case {
        const char* what;
        Vector2 anchorMin, anchorMax, pivot, sizeDelta, position;
        float scale;
        Rect expected;
    };
    const Case cases[] = {
        {"centred point anchor", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {200, 100}, {0, 0}, 1, {440, 910, 200, 100}},
        {"offset from the anchor",
         {0.5f, 0.5f},
         {0.5f, 0.5f},
         {0.5f, 0.5f},
         {200, 100},
         {-110, 50},
         1,
         {330, 960, 200, 100}},
        {"bottom-left pivot at the top-left corner",
         {0, 1},
         {0, 1},
         {0, 0},
         {100, 40},
         {20, -60},
         1,
         {20, 1860, 100, 40}},
        {"stretched and inset by 10", {0, 0}, {1, 1}, {0.5f, 0.5f}, {-20, -20}, {0, 0}, 1, {10, 10, 1060, 1900}},
        {"scaled about its pivot",
         {0.5f, 0.5f},
         {0.5f, 0.5f},
         {0.5f, 0.5f},
         {200, 100},
         {0, 0},
         0.85f,
         {455, 917.5f, 170, 85}},
        {"mirrored keeps a positive extent",
         {0.5f, 0.5f},
         {0.5f, 0.5f},
         {0.5f, 0.5f},
         {200, 100},
         {0, 0},
         -1,
         {440, 910, 200, 100}},
    };
    // The rectangles pile up over the loop, but as none is the parent of another they do not
    // affect each other's result.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto& rect = engine::GameObject::Create(c.what).AddComponent<RectTransform>();
        rect.anchorMin = c.anchorMin;
        rect.anchorMax = c.anchorMax;
        rect.pivot = c.pivot;
        rect.sizeDelta = c.sizeDelta;
        rect.SetAnchoredPosition(c.position);
        rect.transform().SetLocalScale({c.scale, c.scale, 1});
        ExpectRect(rect.ScreenRect(), c.expected);
    }
}

TEST_F(UiTest, ChildRectanglesHangFromTheirParentsAndShareItsScale) {
    // The panel covers x 340..740 and y 860..1060. The icon's upper right corner sits 10 px inside
    // the panel's, at (730, 1050), so its lower left corner is at (680, 1000).
    auto& panel = Widget("Panel", {540, 960}, {400, 200});
    auto& child = engine::GameObject::Create("Icon", &panel.transform()).AddComponent<RectTransform>();
    child.anchorMin = child.anchorMax = {1, 1};  // the panel's top-right corner
    child.pivot = {1, 1};
    child.sizeDelta = {50, 50};
    child.SetAnchoredPosition({-10, -10});
    ExpectRect(child.ScreenRect(), {680, 1000, 50, 50});

    // Halved about its centre, the panel ends at (640, 1010). The inset shrinks to 5 and the icon
    // to 25, which gives 635 - 25 = 610 and 1005 - 25 = 980.
    panel.transform().SetLocalScale({0.5f, 0.5f, 1});
    ExpectRect(child.ScreenRect(), {610, 980, 25, 25});
    // size() is measured before scaling, so the parent's scale does not show in it.
    EXPECT_NEAR(child.size().x, 50, 1e-3f);
}

TEST_F(UiTest, AnchoredPositionIsTheLocalPositionSoTweensMoveWidgets) {
    auto& object = Widget("Panel", {100, 200}, {10, 10});
    auto& rect = *object.GetComponent<RectTransform>();
    EXPECT_EQ(object.transform().localPosition().x, 100);
    engine::Tweens::LocalMoveX(object.transform(), 300, 0.5f).SetEase(engine::Ease::Linear);
    // The run has to outlast the half-second tween, because the checks below are on its end value.
    // Only x is tweened; y must keep its 200.
    engine::FrameLoop::RunFrames(40);
    EXPECT_NEAR(rect.anchoredPosition().x, 300, 1e-3f);
    EXPECT_NEAR(rect.anchoredPosition().y, 200, 1e-3f);
}

TEST_F(UiTest, FillAmountIsClampedToTheUnitRange) {
    auto& image = engine::GameObject::Create("Bar").AddComponent<engine::Image>();
    EXPECT_FLOAT_EQ(image.fillAmount(), 1.0f);
    // NaN belongs in the table because it fails both comparisons of an ordinary clamp and would
    // pass through unchanged; here it has to become 0.
    const std::pair<float, float> cases[] = {
        {0.25f, 0.25f}, {-1, 0}, {2, 1}, {std::numeric_limits<float>::quiet_NaN(), 0}};
    for (const auto& [in, out] : cases) {
        image.SetFillAmount(in);
        EXPECT_FLOAT_EQ(image.fillAmount(), out) << in;
    }
}

TEST_F(UiTest, PreferredWidthComesFromTheFontsGlyphs) {
    // Widths come from a real font, so without one there is nothing to measure and the test is
    // skipped instead of failing.
    if (engine::Font::Default() == nullptr) GTEST_SKIP() << "no default font installed";
    auto& label = engine::GameObject::Create("Score").AddComponent<engine::Text>();
    label.fontSize = 40;
    EXPECT_FLOAT_EQ(label.preferredWidth(), 0.0f);
    label.text = "iiii";
    const float narrow = label.preferredWidth();
    label.text = "WWWW";
    const float wide = label.preferredWidth();
    EXPECT_GT(narrow, 0);
    EXPECT_GT(wide, 2 * narrow) << "real glyph advances, not a width per character";
    label.fontSize = 80;
    // Doubling the font size doubles the advances; the tolerance of one percent of the width
    // leaves room for rounding.
    EXPECT_NEAR(label.preferredWidth(), 2 * wide, 0.01f * wide);
    label.text = "WWWW\nii";
    EXPECT_NEAR(label.preferredWidth(), 2 * wide, 0.01f * wide) << "the widest line counts";
    EXPECT_GT(label.preferredHeight(), 0);
}

// The first listener clears the list while it is being walked. "second" was still waiting and is
// dropped, and "rebound", added during the same walk, waits for the next Invoke.
TEST(UIEvent, ListenersChangedDuringInvokeTakeEffectNextTime) {
    engine::UIEvent event;
    std::vector<std::string> calls;
    // The body goes on using its captures after clearing the list it was stored in, so the event
    // must keep the running listener alive until it returns.
    event.AddListener([&] {
        calls.push_back("first");
        event.RemoveAllListeners();
        event.AddListener([&] { calls.push_back("rebound"); });
    });
    event.AddListener([&] { calls.push_back("second"); });
    // An empty function may be added; it must not break the calls that follow.
    event.AddListener(nullptr);
    event.Invoke();
    EXPECT_EQ(calls, (std::vector<std::string>{"first"})) << "a cleared listener is not called after the clear";
    EXPECT_EQ(event.listenerCount(), 1u);
    event.Invoke();
    EXPECT_EQ(calls.back(), "rebound");
    // Invoking with no listeners does nothing, so the log stays at two entries.
    event.RemoveAllListeners();
    event.Invoke();
    EXPECT_EQ(calls.size(), 2u);
}

// Counts the pointer events its object receives.
class PointerRecorder final : public engine::Component {
public:
    void OnPointerDown(const engine::PointerEventData&) override { ++downs; }
    void OnPointerUp(const engine::PointerEventData&) override { ++ups; }
    int downs = 0;
    int ups = 0;
};

// A button with its counters. The pointers do not own: both components belong to the game object.
struct Clickable {
    engine::Button* button;
    PointerRecorder* recorder;
    int clicks = 0;
};

class ButtonTest : public UiTest {
protected:
    // The entry is held by unique_ptr so that its address stays put when the vector grows; the
    // click listener keeps that address. The recorder sits on the same object as the button, which
    // lets a test tell pointer events from clicks.
    Clickable& MakeButton(const std::string& name, Vector2 position, Vector2 size = {200, 100}) {
        auto& object = Widget(name, position, size);
        object.AddComponent<engine::Image>();
        auto* button = &object.AddComponent<engine::Button>();
        auto* recorder = &object.AddComponent<PointerRecorder>();
        buttons_.push_back(std::make_unique<Clickable>(Clickable{button, recorder}));
        Clickable* entry = buttons_.back().get();
        button->onClick.AddListener([entry] { ++entry->clicks; });
        return *entry;
    }
    std::vector<std::unique_ptr<Clickable>> buttons_;
};

TEST_F(ButtonTest, PressAndReleaseOverTheButtonClicksIt) {
    Clickable& play = MakeButton("Play", {540, 500});
    // Pressed in frame 1 and released in frame 2. Running the frames one at a time shows the state
    // between the two, where the button is held but not yet clicked.
    script.Tap(1, {560, 520});
    engine::FrameLoop::RunFrames(1);
    EXPECT_EQ(play.recorder->downs, 1);
    EXPECT_EQ(play.clicks, 0) << "a click needs the release";
    EXPECT_EQ(engine::EventSystem::pressedObject(), &play.button->gameObject());
    engine::FrameLoop::RunFrames(1);
    EXPECT_EQ(play.recorder->ups, 1);
    EXPECT_EQ(play.clicks, 1);
    EXPECT_EQ(engine::EventSystem::pressedObject(), nullptr);

    script.Tap(5, {100, 100});  // beside it
    // Frames 3 to 7, which take in both the press at 5 and the release at 6.
    engine::FrameLoop::RunFrames(5);
    EXPECT_EQ(play.recorder->downs, 1);
    EXPECT_EQ(play.clicks, 1);
}

TEST_F(ButtonTest, ReleasingElsewhereSendsPointerUpButNoClick) {
    Clickable& play = MakeButton("Play", {540, 500});
    Clickable& home = MakeButton("Home", {540, 900});
    script.Press(1, {540, 500});
    // The move and the release share frame 2, so the pointer is already over the other button when
    // it lets go. That button saw no press, so it gets neither the release nor a click.
    script.Move(2, {540, 900});
    script.Release(2);
    engine::FrameLoop::RunFrames(2);
    EXPECT_EQ(play.recorder->downs, 1);
    EXPECT_EQ(play.recorder->ups, 1) << "the pressed object hears the release wherever it happens";
    EXPECT_EQ(play.clicks, 0);
    EXPECT_EQ(home.recorder->ups, 0);
    EXPECT_EQ(home.clicks, 0);
}

TEST_F(ButtonTest, TopMostTargetWinsAndTransparentOrInactiveObjectsLetThePointerThrough) {
    Clickable& below = MakeButton("Below", {540, 500});
    // Both buttons cover the same pixels and have no parent; the one created later lies on top.
    Clickable& above = MakeButton("Above", {540, 500});
    script.Tap(1, {540, 500});
    engine::FrameLoop::RunFrames(2);
    EXPECT_EQ(above.clicks, 1);
    EXPECT_EQ(below.clicks, 0);

    // Hiding the upper button takes it out of the search, and the same tap reaches the one below.
    above.button->gameObject().SetActive(false);
    script.Tap(3, {540, 500});
    engine::FrameLoop::RunFrames(2);
    EXPECT_EQ(below.clicks, 1);

    // A picture that does not catch the pointer, laid over the button.
    auto& overlay = Widget("Glow", {540, 500}, {400, 400});
    overlay.AddComponent<engine::Image>().raycastTarget = false;
    // A plain layout rectangle catches nothing either.
    Widget("Group", {540, 500}, {1000, 1000});
    // The picture and the group were created last and cover the button, so they would win if they
    // caught the pointer.
    script.Tap(5, {540, 500});
    engine::FrameLoop::RunFrames(2);
    EXPECT_EQ(below.clicks, 2);
    EXPECT_EQ(engine::EventSystem::RaycastTop({540, 500}), &below.button->gameObject());
}

TEST_F(ButtonTest, ALabelOnTheButtonPassesThePressToIt) {
    Clickable& play = MakeButton("Play", {540, 500});
    // The caption is a child centred on the button and is what the pointer hits. It does not
    // handle the press, so the event climbs to the button's object, where the button and the
    // recorder both get it.
    auto& caption = Widget("Caption", {0, 0}, {180, 80}, &play.button->transform());
    caption.AddComponent<engine::Text>().text = "Play";
    script.Tap(1, {540, 500});
    engine::FrameLoop::RunFrames(2);
    EXPECT_EQ(engine::EventSystem::RaycastTop({540, 500}), &caption);
    EXPECT_EQ(play.recorder->downs, 1);
    EXPECT_EQ(play.clicks, 1);
}

TEST_F(ButtonTest, NonInteractableButtonDoesNotClickButItsObjectHearsThePointer) {
    // `interactable` holds back the click alone: the events still reach the object, and the other
    // component on it counts them.
    Clickable& play = MakeButton("Play", {540, 500});
    play.button->interactable = false;
    script.Tap(1, {540, 500});
    engine::FrameLoop::RunFrames(2);
    EXPECT_EQ(play.clicks, 0);
    EXPECT_EQ(play.recorder->downs, 1);
    EXPECT_EQ(play.recorder->ups, 1);

    play.button->interactable = true;
    // Disabling the component is a second way to refuse. Click() is called directly, with no
    // pointer involved, and reports the refusal by returning false.
    play.button->SetEnabled(false);
    EXPECT_FALSE(play.button->Click());
    EXPECT_EQ(play.clicks, 0);
}

TEST_F(ButtonTest, AButtonDeactivatedWhilePressedHearsNoRelease) {
    Clickable& play = MakeButton("Play", {540, 500});
    script.Tap(1, {540, 500});
    engine::FrameLoop::RunFrames(1);
    // Hidden between the press of frame 1 and the release of frame 2, so the release finds its
    // target inactive and is not delivered.
    play.button->gameObject().SetActive(false);
    engine::FrameLoop::RunFrames(1);
    EXPECT_EQ(play.recorder->ups, 0);
    EXPECT_EQ(play.clicks, 0);
}

TEST_F(ButtonTest, EventSystemKeepsWorkingAfterAnEngineReset) {
    MakeButton("Old", {540, 500});
    engine::FrameLoop::Reset();
    // The script is installed again after the reset, as in SetUp, before new events are queued.
    // The entry of the first button is not read from here on, since its pointers date from before
    // the reset.
    engine::Input::SetSource(&script);
    Clickable& play = MakeButton("Play", {540, 500});
    script.Tap(1, {540, 500});
    engine::FrameLoop::RunFrames(2);
    EXPECT_EQ(play.clicks, 1);
}

}  // namespace
