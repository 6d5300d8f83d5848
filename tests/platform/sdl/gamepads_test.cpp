// A game controller drives the keys the screens and the runner read; its motors answer a rumble.
#include "platform/sdl/gamepads.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "platform/sdl/window_memory.h"
#include "tests/support/engine_test.h"

namespace {

using engine::KeyCode;
using Change = std::pair<KeyCode, bool>;

// The type tells a press from a release; the button alone does not.
SDL_Event Button(Uint32 type, Uint8 button) {
    SDL_Event e{};
    e.type = type;
    e.cbutton.button = button;
    return e;
}

SDL_Event Axis(Uint8 axis, Sint16 value) {
    SDL_Event e{};
    e.type = SDL_CONTROLLERAXISMOTION;
    e.caxis.axis = axis;
    e.caxis.value = value;
    return e;
}

class GamepadsTest : public EngineTest {
protected:
    // Declared before pads, whose callback writes to it: members are built in this order and
    // destroyed in reverse, so the list exists for as long as the pads do.
    std::vector<Change> changes;
    platform::sdl::Gamepads pads{[this](KeyCode key, bool down) { changes.emplace_back(key, down); }};
};

TEST_F(GamepadsTest, ButtonsAreTheKeysOfTheScreens) {
    const std::vector<std::pair<Uint8, KeyCode>> buttons = {
        {SDL_CONTROLLER_BUTTON_A, KeyCode::Return},
        {SDL_CONTROLLER_BUTTON_B, KeyCode::Escape},
        {SDL_CONTROLLER_BUTTON_START, KeyCode::Pause},
        {SDL_CONTROLLER_BUTTON_DPAD_LEFT, KeyCode::LeftArrow},
        {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, KeyCode::RightArrow},
        {SDL_CONTROLLER_BUTTON_DPAD_UP, KeyCode::UpArrow},
        {SDL_CONTROLLER_BUTTON_DPAD_DOWN, KeyCode::DownArrow},
    };
    for (const auto& [button, key] : buttons) {
        changes.clear();
        EXPECT_TRUE(pads.Handle(Button(SDL_CONTROLLERBUTTONDOWN, button)));
        EXPECT_TRUE(pads.Handle(Button(SDL_CONTROLLERBUTTONUP, button)));
        EXPECT_EQ(changes, (std::vector<Change>{{key, true}, {key, false}})) << static_cast<int>(button);
    }
    changes.clear();
    // A button without a key is still a controller event: Handle returns true but reports no
    // change.
    EXPECT_TRUE(pads.Handle(Button(SDL_CONTROLLERBUTTONDOWN, SDL_CONTROLLER_BUTTON_GUIDE)));
    EXPECT_TRUE(changes.empty());
    SDL_Event key{};
    key.type = SDL_KEYDOWN;
    EXPECT_FALSE(pads.Handle(key)) << "a keyboard's event is not the controllers'";
}

TEST_F(GamepadsTest, TheStickPressesOnceOutsideItsDeadZoneAndLetsGoInside) {
    // Seven readings give only four changes. Going on from -17000 to -20000 adds no second press,
    // and the swing from -6000 to 30000 ends with the right key alone held.
    for (const int x : {-4000, -17000, -20000, -12000, -6000, 30000, 0}) {
        pads.Handle(Axis(SDL_CONTROLLER_AXIS_LEFTX, static_cast<Sint16>(x)));
    }
    EXPECT_EQ(changes, (std::vector<Change>{{KeyCode::LeftArrow, true},
                                            {KeyCode::LeftArrow, false},
                                            {KeyCode::RightArrow, true},
                                            {KeyCode::RightArrow, false}}));
    changes.clear();
    pads.Handle(Axis(SDL_CONTROLLER_AXIS_LEFTY, 32767));   // down
    // Straight from one end to the other, with no reading in the middle: the old direction has to
    // be let go before the new one is pressed, so opposite keys are never down together.
    pads.Handle(Axis(SDL_CONTROLLER_AXIS_LEFTY, -32768));  // straight up
    pads.Handle(Axis(SDL_CONTROLLER_AXIS_RIGHTX, 32767));  // the other stick steers nothing
    EXPECT_EQ(changes,
              (std::vector<Change>{{KeyCode::DownArrow, true}, {KeyCode::DownArrow, false}, {KeyCode::UpArrow, true}}));
}

TEST_F(GamepadsTest, TheWindowsPlaceIsKeptAndNonsenseIsNotRecalled) {
    // Nothing has been remembered yet, so the result is empty and not a default window.
    EXPECT_FALSE(platform::sdl::RecallWindow());
    platform::sdl::RememberWindow({120, 80, 700, 900, true});
    const auto recalled = platform::sdl::RecallWindow();
    ASSERT_TRUE(recalled);
    EXPECT_EQ(recalled->x, 120);
    EXPECT_EQ(recalled->y, 80);
    EXPECT_EQ(recalled->width, 700);
    EXPECT_EQ(recalled->height, 900);
    EXPECT_TRUE(recalled->fullscreen);
    platform::sdl::RememberWindow({0, 0, 10, 900, false});  // too small to play in
    // The bad entry has replaced the good one, and a width of 10 is refused when it is read. The
    // result is empty and does not go back to the 700 by 900 window.
    EXPECT_FALSE(platform::sdl::RecallWindow());
}

}  // namespace
