// Layout arithmetic (anchors, pivots, the canvas scaler), layout files and their errors, and the
// scroll view on scripted pointer input.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/game_object.h"
#include "engine/input.h"
#include "engine/json_reader.h"
#include "engine/time.h"
#include "engine/ui_button.h"
#include "engine/ui_canvas_scaler.h"
#include "engine/ui_event_system.h"
#include "engine/ui_image.h"
#include "engine/ui_layout.h"
#include "engine/ui_rect_transform.h"
#include "engine/ui_scroll_rect.h"
#include "engine/ui_text.h"
#include "tests/support/engine_test.h"

namespace {

using engine::Rect;
using engine::Vector2;

// Compares to a hundredth of a pixel, as scaling by fractions leaves rounding; what names the
// widget in the failure message.
void ExpectRect(const Rect& actual, const Rect& expected, const std::string& what) {
    EXPECT_NEAR(actual.x, expected.x, 1e-2F) << what;
    EXPECT_NEAR(actual.y, expected.y, 1e-2F) << what;
    EXPECT_NEAR(actual.width, expected.width, 1e-2F) << what;
    EXPECT_NEAR(actual.height, expected.height, 1e-2F) << what;
}

// Feeds the engine scripted pointer and key events; frame numbers given to the script are absolute
// frame counts, not offsets from now.
class LayoutTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        engine::Input::SetSource(&script);
    }
    engine::ScriptedInput script;
};

TEST(CanvasScaler, ScaleFactorFollowsTheMatchMode) {
    struct Case {
        engine::ScreenMatchMode mode;
        float match;
        float width, height;
        float expected;
    };
    using Mode = engine::ScreenMatchMode;
    // The reference is 1080 x 1920, and a ratio is screen over reference. At match 0.5 the ratios
    // 2 and 0.5 meet at 1, so they are blended by their logarithms; a plain mean would give 1.25.
    // Expand takes the smaller ratio: for 1920 x 1080, 1080 / 1920 = 0.5625 against 1.78. A width
    // of 0 would otherwise scale everything to nothing.
    const Case cases[] = {
        {Mode::MatchWidthOrHeight, 0, 540, 960, 0.5F},      // half the reference
        {Mode::MatchWidthOrHeight, 0, 1080, 1000, 1.0F},    // width decides
        {Mode::MatchWidthOrHeight, 1, 1080, 960, 0.5F},     // height decides
        {Mode::MatchWidthOrHeight, 0.5F, 2160, 960, 1.0F},  // twice and half meet at one
        {Mode::Expand, 0, 1920, 1080, 0.5625F},             // landscape: the height limits
        {Mode::Expand, 0, 1080, 2400, 1.0F},                // tall phone: the width limits
        {Mode::Expand, 0, 0, 960, 1.0F},                    // a minimised window keeps 1
    };
    for (const Case& c : cases) {
        engine::CanvasScaler scaler;
        scaler.screenMatchMode = c.mode;
        scaler.matchWidthOrHeight = c.match;
        EXPECT_NEAR(scaler.ScaleFactorFor(c.width, c.height), c.expected, 1e-4F) << c.width << "x" << c.height;
    }
}

TEST_F(LayoutTest, AnchorsPivotsAndOffsetsPlaceWidgetsInReferenceUnits) {
    engine::Screen::SetSize(540, 960);  // half the 1080 x 1920 reference
    const std::string text = R"({
      "canvas": {"reference": [1080, 1920], "match": "width"},
      "root": {"name": "Canvas", "children": [
        {"name": "Centre", "new": true, "size": [200, 100]},
        {"name": "TopBar", "new": true, "anchor": "stretchTop", "pivot": [0.5, 1], "size": [-40, 300]},
        {"name": "Corner", "new": true, "anchor": "bottomRight", "pivot": [1, 0], "offset": [-20, 40], "size": [100, 50]},
        {"name": "Panel", "new": true, "anchor": "center", "offset": [0, 200], "size": [600, 400], "children": [
          {"name": "Inner", "new": true, "anchor": "topLeft", "pivot": [0, 1], "offset": [10, -10], "size": [100, 100]},
          {"name": "Fill", "new": true, "anchor": "stretch", "size": [-20, -20]}
        ]},
        {"name": "Anchored", "new": true, "anchor": [0.25, 0.25, 0.75, 0.25], "size": [0, 80]}
      ]}})";
    const engine::Layout layout = engine::ReadLayout(text, "test.json");
    engine::GameObject& canvas = engine::GameObject::Create("Canvas");
    // Returns the errors, so an empty list means success. Nodes marked new are created here,
    // children under the widget their parent node made.
    EXPECT_TRUE(engine::ApplyLayout(canvas, layout).empty());
    const auto rectOf = [&](const char* path) {
        return engine::FindWidget(canvas, path)->GetComponent<engine::RectTransform>()->ScreenRect();
    };
    // Expected rectangles are in screen pixels, from the bottom-left corner, and half the layout's
    // units. Centre: 200 x 100 becomes 100 x 50 around (270, 480), so it starts at (220, 455).
    ExpectRect(canvas.GetComponent<engine::RectTransform>()->ScreenRect(), {0, 0, 540, 960}, "canvas");
    ExpectRect(rectOf("Centre"), {220, 455, 100, 50}, "centre");
    // Stretched, the size is a difference from the parent: 1080 - 40 = 1040 units, 520 pixels. The
    // pivot on the top edge hangs the 150 pixels down from 960, to 810.
    ExpectRect(rectOf("TopBar"), {10, 810, 520, 150}, "stretched top bar");
    // The pivot on its bottom-right corner puts that corner at (540 - 10, 20), and the 50 pixels
    // of width reach back to 480.
    ExpectRect(rectOf("Corner"), {480, 20, 50, 25}, "bottom-right corner");
    ExpectRect(rectOf("Panel"), {120, 480, 300, 200}, "panel");
    // The panel's top left is (120, 680); 10 units in and down is (125, 675), the widget's top
    // left, and its 50 pixels end at 625.
    ExpectRect(rectOf("Panel/Inner"), {125, 625, 50, 50}, "child from its parent's top left");
    ExpectRect(rectOf("Panel/Fill"), {125, 485, 290, 190}, "child stretched inside its parent");
    // The four numbers are the two corners: x from 0.25 to 0.75 of 540 is 135 to 405, and both y
    // anchors at 240 centre the 40 pixels on it, from 220.
    ExpectRect(rectOf("Anchored"), {135, 220, 270, 40}, "anchors given as numbers");
}

TEST_F(LayoutTest, LayoutStylesWidgetsByNameAndKeepsWhatItLeavesOut) {
    engine::GameObject& root = engine::GameObject::Create("Root");
    engine::GameObject& label = engine::GameObject::Create("Label", &root.transform());
    auto& rect = label.AddComponent<engine::RectTransform>();
    rect.SetAnchoredPosition({7, 8});
    label.AddComponent<engine::Text>().text = "set by code";
    // Label has no new mark, so it is matched by name to the widget made above, and only the keys
    // it gives are laid on it; Badge and Go are created. Text and position are left out, so they
    // must keep the values set by code.
    const engine::Layout layout = engine::ReadLayout(R"({"root": {"name": "Root", "children": [
        {"name": "Label", "size": [300, 60], "fontSize": 40, "textColor": "#ff000080", "align": "upperLeft"},
        {"name": "Badge", "new": true, "picture": "star", "color": "#0f0", "behind": true},
        {"name": "Go", "new": true, "button": true, "default": true}]}})",
                                                     "test.json");
    EXPECT_TRUE(engine::ApplyLayout(root, layout).empty());
    ASSERT_EQ(root.transform().childCount(), 3);
    EXPECT_EQ(root.transform().GetChild(0)->gameObject().name(), "Badge") << "a node marked behind goes first";
    const auto* text = label.GetComponent<engine::Text>();
    EXPECT_EQ(text->text, "set by code");
    EXPECT_FLOAT_EQ(text->fontSize, 40);
    // #ff000080 ends in the alpha, 0x80 = 128 out of 255.
    EXPECT_EQ(text->color, (engine::Color{1, 0, 0, 128.0F / 255.0F}));
    EXPECT_EQ(text->alignment, engine::TextAnchor::UpperLeft);
    EXPECT_FALSE(text->raycastTarget) << "a label takes no clicks";
    EXPECT_EQ(rect.anchoredPosition(), (Vector2{7, 8}));
    EXPECT_EQ(rect.sizeDelta, (Vector2{300, 60}));
    const engine::GameObject* badge = engine::FindWidget(root, "Badge");
    ASSERT_NE(badge, nullptr);
    EXPECT_EQ(badge->GetComponent<engine::Image>()->sprite, "star");
    EXPECT_EQ(badge->GetComponent<engine::Image>()->color, (engine::Color{0, 1, 0, 1}));
    const engine::GameObject* go = engine::FindWidget(root, "Go");
    ASSERT_NE(go, nullptr);
    ASSERT_NE(go->GetComponent<engine::Button>(), nullptr);
    EXPECT_TRUE(go->GetComponent<engine::Button>()->isDefault);
}

TEST_F(LayoutTest, ANameThatMatchesNoWidgetIsAnErrorAndCreatesNothing) {
    struct Case {
        const char* children;  // the children of the root node, laid onto Root > Card > BtnTiming > Caption
        const char* error;     // empty: none
    };
    // Nodes match by name and, for repeated names, by order: the second BtnTiming asks for a
    // second sibling of that name, and Card has one.
    const Case cases[] = {
        {R"({"name": "Card", "children": [{"name": "BtnTiming", "size": [600, 120]}]})", ""},
        {R"({"name": "Card", "children": [{"name": "BtnTimin", "size": [600, 120], "children": [{"name": "Caption"}]}]})",
         "screen.json: key \"root.children[0].children[0]\": \"BtnTimin\" names no widget under Root/Card"},
        {R"({"name": "Card", "children": [{"name": "BtnTiming"}, {"name": "BtnTiming", "size": [1, 1]}]})",
         "screen.json: key \"root.children[0].children[1]\": \"BtnTiming\" is node 2 of that name, but Root/Card "
         "has 1"},
        {R"({"name": "Card", "children": [{"name": "BtnTiming", "children": [{"name": "Caption", "new": true}]}]})",
         "screen.json: key \"root.children[0].children[0].children[0]\": \"Caption\" is marked new, but "
         "Root/Card/BtnTiming/Caption exists already"},
        {R"({"name": "Crad", "children": [{"name": "BtnTiming"}]})",
         "screen.json: key \"root.children[0]\": \"Crad\" names no widget under Root"},
    };
    for (const Case& c : cases) {
        engine::GameObject& root = engine::GameObject::Create("Root");
        engine::GameObject& card = engine::GameObject::Create("Card", &root.transform());
        engine::GameObject& timing = engine::GameObject::Create("BtnTiming", &card.transform());
        timing.AddComponent<engine::RectTransform>().sizeDelta = {10, 10};
        engine::GameObject::Create("Caption", &timing.transform());
        const engine::Layout layout = engine::ReadLayout(
            std::string(R"({"root": {"name": "Root", "children": [)") + c.children + "]}}", "screen.json");
        const std::vector<std::string> errors = engine::ApplyLayout(root, layout);
        if (*c.error == '\0') {
            EXPECT_TRUE(errors.empty()) << c.children;
            EXPECT_EQ(timing.GetComponent<engine::RectTransform>()->sizeDelta, (Vector2{600, 120})) << c.children;
        } else {
            // Exactly one: below a node that matches nothing, the children are not reported as
            // well.
            ASSERT_EQ(errors.size(), 1U) << c.children;
            // rfind from position 0 matches only at the start, so this asks whether the message
            // begins with the expected text.
            EXPECT_EQ(errors[0].rfind(c.error, 0), 0U) << errors[0];
            EXPECT_EQ(root.transform().childCount(), 1) << "nothing is created for it: " << c.children;
            // One child at each level, as built above: a layout with an error must not leave a
            // half-made widget behind.
            EXPECT_EQ(card.transform().childCount(), 1) << c.children;
            EXPECT_EQ(timing.transform().childCount(), 1) << c.children;
        }
        engine::Destroy(root);
        Frames(1);
    }
}

TEST(LayoutFile, BadLayoutsNameTheFileAndTheKey) {
    const std::pair<std::string, std::string> cases[] = {
        {R"({"root": {"name": "A", "children": [{"name": "B", "anchr": "top"}]}})",
         "key \"root.children[0].anchr\": unknown key"},
        {R"({"root": {"name": "A", "anchor": "middle"}})", "key \"root.anchor\": unknown anchor preset \"middle\""},
        {R"({"root": {"name": "A", "size": [1]}})", "key \"root.size\": expected two numbers"},
        {R"({"root": {"name": "A", "color": "red"}})", "key \"root.color\": expected a colour"},
        {R"({"root": {"name": "A", "fontSize": 0}})", "key \"root.fontSize\": must be above 0"},
        {R"({"root": {"children": []}})", "key \"root.name\": every node needs a name"},
        {R"({"root": {"name": "A", "align": "centre"}})", "key \"root.align\": unknown alignment"},
        {R"({"canvas": {"match": "wide"}, "root": {"name": "A"}})", "key \"canvas.match\""},
        {R"({"canvas": {"reference": [0, 10]}, "root": {"name": "A"}})", "key \"canvas.reference\""},
        {R"({"canvas": {}})", "no \"root\" node"},
        {R"({"root": {"name": "A",}})", "screen.json:1:"},
        {R"({"root": {"name": "A", "children": [{"name": "B", "behind": true}]}})",
         "key \"root.children[0].behind\": only a \"new\" widget is placed among its siblings"},
    };
    // Each text breaks one rule and must throw; reaching ADD_FAILURE means it was accepted. The
    // message has to start with the file name and hold the part listed beside the text, mostly a
    // key's full path, but a line number where the text is not valid JSON.
    for (const auto& [text, message] : cases) {
        try {
            (void)engine::ReadLayout(text, "screen.json");
            ADD_FAILURE() << "accepted: " << text;
        } catch (const engine::JsonError& e) {
            EXPECT_NE(std::string(e.what()).find(message), std::string::npos) << e.what();
            EXPECT_EQ(std::string(e.what()).rfind("screen.json", 0), 0U) << e.what();
        }
    }
}

TEST(LayoutFile, ColoursParseInTheirThreeForms) {
    // The forms are #rgb, #rrggbb and #rrggbbaa. #ff000000 is red with alpha 0, not opaque black,
    // because the alpha comes last.
    EXPECT_EQ(engine::ParseColor("#fff"), (engine::Color{1, 1, 1, 1}));
    EXPECT_EQ(engine::ParseColor("#000000"), (engine::Color{0, 0, 0, 1}));
    EXPECT_EQ(engine::ParseColor("#ff000000"), (engine::Color{1, 0, 0, 0}));
    // Refused for a missing #, for 2, 5 or 7 digits, and for letters that are not hexadecimal.
    for (const char* bad : {"fff", "#ff", "#12345", "#gggggg", "#1234567"})
        EXPECT_FALSE(engine::ParseColor(bad)) << bad;
}

// A scroll view over the whole screen with 20 buttons of 200 units in its content.
class ScrollTest : public LayoutTest {
protected:
    void SetUp() override {
        LayoutTest::SetUp();
        // Without a canvas one unit is one pixel, which lets the tests give pointer positions and
        // offsets in the same numbers.
        engine::Screen::SetSize(1080, 1920);
        engine::GameObject& view = engine::GameObject::Create("ScrollView");
        auto& viewRect = view.AddComponent<engine::RectTransform>();
        viewRect.anchorMin = {0, 0};
        viewRect.anchorMax = {1, 1};
        viewRect.sizeDelta = {0, 0};
        scroll = &view.AddComponent<engine::ScrollRect>();
        engine::GameObject& content = engine::GameObject::Create("Content", &view.transform());
        auto& contentRect = content.AddComponent<engine::RectTransform>();
        // The content hangs from the view's top edge, so offset 0 shows its top and a growing
        // offset moves it up.
        contentRect.anchorMin = contentRect.anchorMax = {0.5F, 1};
        contentRect.pivot = {0.5F, 1};
        contentRect.sizeDelta = {1000, 200 * 20};
        scroll->content = engine::Handle<engine::RectTransform>(&contentRect);
        for (int k = 0; k < 20; ++k) {
            engine::GameObject& item = engine::GameObject::Create("Item" + std::to_string(k), &content.transform());
            auto& rect = item.AddComponent<engine::RectTransform>();
            rect.anchorMin = rect.anchorMax = {0.5F, 1};
            rect.pivot = {0.5F, 1};
            rect.sizeDelta = {1000, 190};
            rect.SetAnchoredPosition({0, -200.0F * static_cast<float>(k)});
            item.AddComponent<engine::Image>();
            engine::GameObject& label = engine::GameObject::Create("Label", &item.transform());
            label.AddComponent<engine::RectTransform>();
            label.AddComponent<engine::Text>().text = "song";  // a label over the button passes presses to it
            item.AddComponent<engine::Button>().onClick.AddListener([this, k] { clicked.push_back(k); });
        }
    }
    // A drag of `dy` pixels upwards from `y`, in `frames` steps, released a frame later.
    void Drag(std::int64_t frame, float y, float dy, int frames) {
        script.Press(frame, {540, y});
        // Positions are worked out from the start and not added up, so rounding does not build up:
        // a drag of 400 in 10 frames moves 40 a frame.
        for (int i = 1; i <= frames; ++i)
            script.Move(frame + i, {540, y + dy * static_cast<float>(i) / static_cast<float>(frames)});
        script.Release(frame + frames + 1);
    }

    engine::ScrollRect* scroll = nullptr;
    std::vector<int> clicked;
};

TEST_F(ScrollTest, ATapClicksTheItemUnderItButADragScrollsWithoutAClick) {
    script.Tap(1, {540, 1820});  // item 0 spans 1730..1920
    Frames(3);
    EXPECT_EQ(clicked, std::vector<int>{0});
    EXPECT_FLOAT_EQ(scroll->offset(), 0);

    // Slightly moved taps stay taps; a longer move becomes a drag and clicks nothing.
    script.Press(4, {540, 1820});
    script.Move(5, {544, 1824});
    script.Release(6);
    Drag(10, 1000, 400, 10);
    Frames(25);
    EXPECT_EQ(clicked, (std::vector<int>{0, 0}));
    EXPECT_GT(scroll->offset(), 399) << "the content follows the finger and runs on after the release";
    EXPECT_LE(scroll->offset(), scroll->maxOffset());

    // Once it rests, the item under the first tap's place is a later one.
    Frames(600);
    EXPECT_FLOAT_EQ(scroll->velocity(), 0);
    const float offset = scroll->offset();
    script.Tap(engine::Time::frameCount() + 2, {540, 1820});
    Frames(4);
    EXPECT_FLOAT_EQ(scroll->offset(), offset) << "a tap does not move the list";
    ASSERT_EQ(clicked.size(), 3U);
    // The tap is 100 pixels below the top, so it hits the content at offset + 100, and rows are
    // 200 high. At an offset of 1000 that is 1100 / 200, cut to item 5.
    EXPECT_EQ(clicked.back(), static_cast<int>((offset + 100) / 200));
}

TEST_F(ScrollTest, AFlingRunsOnAndSlowsDownAndTheEdgesSpringBack) {
    Drag(1, 600, 600, 6);  // 100 px a frame: 6000 px/s
    Frames(8);
    const float released = scroll->offset();
    EXPECT_GT(scroll->velocity(), 1000);
    // Half a second at 60 frames a second; the list must travel on by more than 300 pixels in it,
    // yet be slower than the 6000 it was thrown with.
    Frames(30);
    const float later = scroll->offset();
    EXPECT_GT(later, released + 300) << "inertia carries it on";
    const float speed = scroll->velocity();
    EXPECT_LT(speed, 6000);
    Frames(600);
    EXPECT_FLOAT_EQ(scroll->velocity(), 0) << "it comes to rest";

    // Pulled down past the top it gives less than the finger moved and springs back once let go.
    scroll->SetOffset(0);
    script.Press(700, {540, 900});
    // The finger goes down from 900 to 300, 60 pixels a frame, pulling the list past its top; the
    // offset turns negative.
    for (int i = 1; i <= 10; ++i) script.Move(700 + i, {540, 900.0F - 60.0F * static_cast<float>(i)});
    script.Release(712);
    // Brings the run past the last move at frame 710 but not to the release at 712, so the offset
    // is read with the finger still down.
    Frames(711 - 639);
    EXPECT_LT(scroll->offset(), 0);
    EXPECT_GT(scroll->offset(), -600) << "an elastic edge gives less than the 600 px pulled";
    Frames(60);
    EXPECT_FLOAT_EQ(scroll->offset(), 0) << "back at the top within a second";
}

TEST_F(ScrollTest, TheWheelScrollsByStepsWithinTheEnds) {
    script.Move(1, {540, 900});
    script.Wheel(1, -2);  // towards the user: down the list
    Frames(2);
    EXPECT_FLOAT_EQ(scroll->offset(), 2 * scroll->wheelStep);
    // Ten steps up from two steps down would pass the top. The wheel stops at 0 at once, without
    // the elastic give that a drag has there.
    script.Wheel(3, 10);
    Frames(2);
    EXPECT_FLOAT_EQ(scroll->offset(), 0) << "no further than the top";
    script.Wheel(5, -1000);
    Frames(2);
    EXPECT_FLOAT_EQ(scroll->offset(), scroll->maxOffset());
    // 20 rows of 200 make 4000, and 1920 of them fill the view.
    EXPECT_FLOAT_EQ(scroll->maxOffset(), 4000 - 1920);
}

TEST_F(ScrollTest, ItemsOutsideTheViewportTakeNoPresses) {
    // Item 10 lies below the screen's bottom edge: pressing there (off the viewport) reaches nothing.
    EXPECT_EQ(engine::EventSystem::RaycastTop({540, -100}), nullptr);
    // Moves item 10, which starts 2000 down, to the top of the view. The point 100 pixels below
    // the top then meets it, though in the unscrolled list it belongs to item 0.
    scroll->SetOffset(2000);
    Frames(1);
    const engine::GameObject* hit = engine::EventSystem::RaycastTop({540, 1820});
    ASSERT_NE(hit, nullptr);
    // The label is hit and not the button under it: unlike a label styled by a layout file, this
    // one takes the pointer, and the press passes up to the item.
    EXPECT_EQ(hit->name(), "Label");
}

TEST_F(ScrollTest, EnterPressesTheTopMostDefaultButton) {
    int presses = 0;
    engine::GameObject& dialog = engine::GameObject::Create("Dialog");
    dialog.AddComponent<engine::RectTransform>();
    auto& ok = dialog.AddComponent<engine::Button>();
    ok.isDefault = true;
    ok.onClick.AddListener([&presses] { ++presses; });
    script.Key(1, engine::KeyCode::Return);
    script.Key(3, engine::KeyCode::Space);
    Frames(4);
    EXPECT_EQ(presses, 2);
    dialog.SetActive(false);
    // The dialog held the only default button; with it hidden, Enter must not fall to the list's
    // items.
    script.Key(5, engine::KeyCode::Return);
    Frames(2);
    EXPECT_EQ(presses, 2) << "a hidden button is not pressed";
    EXPECT_TRUE(clicked.empty());
}

}  // namespace
