/*
 * Feeds hand-built SDL events to SdlInput and checks the InputFrame that Poll fills from them.
 * Events go in through Handle, as many as a test needs, and a call to Next then stands for one
 * frame, so edges gathered since the last Poll and state held over from earlier frames both show
 * up there. SetUp gives a 540x960 window on a 1080x1920 drawable before any event arrives, which
 * is why expected positions are doubled and counted from the bottom. MapKey is tested on its own,
 * without the fixture.
 */
#include "platform/sdl/sdl_input.h"

#include <gtest/gtest.h>

namespace {

using engine::KeyCode;

// The device id is 0, an ordinary mouse; a test that wants a touch-made mouse event overwrites it
// with SDL_TOUCH_MOUSEID.
SDL_Event MouseButton(Uint32 type, int x, int y) {
    SDL_Event e{};
    e.type = type;
    e.button.which = 0;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.x = x;
    e.button.y = y;
    return e;
}

// Finger coordinates are fractions of the window from 0 to 1, unlike the mouse's window units, so
// the two take different scaling.
SDL_Event Finger(Uint32 type, SDL_FingerID id, float x, float y) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.fingerId = id;
    e.tfinger.x = x;
    e.tfinger.y = y;
    return e;
}

SDL_Event Key(Uint32 type, SDL_Keycode sym, Uint8 repeat = 0) {
    SDL_Event e{};
    e.type = type;
    e.key.keysym.sym = sym;
    e.key.repeat = repeat;
    return e;
}

class SdlInputTest : public ::testing::Test {
protected:
    void SetUp() override { input.SetSizes(540, 960, 1080, 1920); }
    // Calling this twice with no Handle between shows what survives a frame: held state stays,
    // down and up edges do not.
    engine::InputFrame Next() {
        engine::InputFrame frame;
        input.Poll(0, frame);
        return frame;
    }
    platform::sdl::SdlInput input;
};

TEST_F(SdlInputTest, MouseClickIsPressThenReleaseWithBottomLeftOriginInDrawablePixels) {
    // Window x 100 doubles to 200, and y 0 at the top becomes 1920 once the axis is flipped.
    input.Handle(MouseButton(SDL_MOUSEBUTTONDOWN, 100, 0));
    engine::InputFrame down = Next();
    EXPECT_TRUE(down.pointerDown);
    EXPECT_TRUE(down.pointerHeld);
    EXPECT_FALSE(down.pointerUp);
    EXPECT_FLOAT_EQ(down.pointerPosition.x, 200);
    EXPECT_FLOAT_EQ(down.pointerPosition.y, 1920);

    const engine::InputFrame held = Next();
    EXPECT_FALSE(held.pointerDown);
    EXPECT_TRUE(held.pointerHeld);

    input.Handle(MouseButton(SDL_MOUSEBUTTONUP, 270, 960));
    const engine::InputFrame up = Next();
    EXPECT_TRUE(up.pointerUp);
    EXPECT_FALSE(up.pointerHeld);
    EXPECT_FLOAT_EQ(up.pointerPosition.x, 540);
    EXPECT_FLOAT_EQ(up.pointerPosition.y, 0);
}

TEST_F(SdlInputTest, ClickWithinOneFrameReportsBothEdges) {
    input.Handle(MouseButton(SDL_MOUSEBUTTONDOWN, 10, 10));
    // Both events arrive before one Poll, so the press has to be remembered as an edge even though
    // the button is already up again.
    input.Handle(MouseButton(SDL_MOUSEBUTTONUP, 10, 10));
    const engine::InputFrame frame = Next();
    EXPECT_TRUE(frame.pointerDown);
    EXPECT_TRUE(frame.pointerUp);
    EXPECT_FALSE(frame.pointerHeld);
}

TEST_F(SdlInputTest, FirstFingerIsThePrimaryPointerAndLaterFingersAreExtraTouches) {
    // 0.25 of 1080 is 270, and 0.25 down from the top is (1 - 0.25) * 1920 = 1440 from the bottom.
    input.Handle(Finger(SDL_FINGERDOWN, 7, 0.25f, 0.25f));
    input.Handle(Finger(SDL_FINGERDOWN, 8, 0.9f, 0.9f));
    engine::InputFrame frame = Next();
    EXPECT_TRUE(frame.pointerDown);
    EXPECT_FLOAT_EQ(frame.pointerPosition.x, 270);
    EXPECT_FLOAT_EQ(frame.pointerPosition.y, 1440);
    EXPECT_EQ(frame.extraTouches, 1);

    // The second finger lifting neither moves nor releases the primary pointer.
    input.Handle(Finger(SDL_FINGERUP, 8, 0.9f, 0.9f));
    frame = Next();
    EXPECT_TRUE(frame.pointerHeld);
    EXPECT_FALSE(frame.pointerUp);
    EXPECT_EQ(frame.extraTouches, 0);

    // Touches also arrive as synthetic mouse events; those are ignored.
    SDL_Event synthetic = MouseButton(SDL_MOUSEBUTTONUP, 0, 0);
    synthetic.button.which = SDL_TOUCH_MOUSEID;
    input.Handle(synthetic);
    EXPECT_TRUE(Next().pointerHeld);

    // The release carries its own position, halfway up: 0.5 * 1920 = 960.
    input.Handle(Finger(SDL_FINGERUP, 7, 0.5f, 0.5f));
    frame = Next();
    EXPECT_TRUE(frame.pointerUp);
    EXPECT_FLOAT_EQ(frame.pointerPosition.y, 960);
}

TEST_F(SdlInputTest, KeysAreDownOnTheirFirstFrameOnlyAndRepeatsDoNotCount) {
    input.Handle(Key(SDL_KEYDOWN, SDLK_ESCAPE));
    engine::InputFrame frame = Next();
    EXPECT_TRUE(frame.keysDown[static_cast<std::size_t>(KeyCode::Escape)]);
    EXPECT_TRUE(frame.keysHeld[static_cast<std::size_t>(KeyCode::Escape)]);
    // Auto-repeat sends further key-down events while the key is held; they must not count as a
    // new press.
    input.Handle(Key(SDL_KEYDOWN, SDLK_ESCAPE, 1));
    frame = Next();
    EXPECT_FALSE(frame.keysDown[static_cast<std::size_t>(KeyCode::Escape)]);
    EXPECT_TRUE(frame.keysHeld[static_cast<std::size_t>(KeyCode::Escape)]);
    input.Handle(Key(SDL_KEYUP, SDLK_ESCAPE));
    EXPECT_FALSE(Next().keysHeld[static_cast<std::size_t>(KeyCode::Escape)]);
}

TEST(SdlKeyMap, MapsTheGameKeysAndNothingElse) {
    const std::pair<SDL_Keycode, KeyCode> cases[] = {
        {SDLK_ESCAPE, KeyCode::Escape},
        {SDLK_AC_BACK, KeyCode::Escape},
        {SDLK_DOWN, KeyCode::DownArrow},
        {SDLK_UP, KeyCode::UpArrow},
        {SDLK_SPACE, KeyCode::Space},
        {SDLK_BACKQUOTE, KeyCode::BackQuote},
        {SDLK_F1, KeyCode::F1},
        {SDLK_LEFT, KeyCode::LeftArrow},
        {SDLK_RIGHT, KeyCode::RightArrow},
        {SDLK_a, KeyCode::A},
        {SDLK_d, KeyCode::D},
        {SDLK_w, KeyCode::None},
    };
    for (const auto& [sym, key] : cases) EXPECT_EQ(platform::sdl::MapKey(sym), key) << sym;
}

}  // namespace
