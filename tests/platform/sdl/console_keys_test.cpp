/*
 * Builds SDL events by hand and checks, case by case, what ConsoleKeyFor answers for an event,
 * given whether the console is open and whether development is enabled. The enabled flag decides
 * only about opening; an open console can be closed either way.
 */
#include "platform/sdl/console_keys.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using platform::sdl::ConsoleKeyAction;
using platform::sdl::ConsoleKeyFor;

SDL_Event KeyDown(SDL_Keycode sym) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = sym;
    return e;
}

SDL_Event Typed(const char* text) {
    SDL_Event e{};
    e.type = SDL_TEXTINPUT;
    // Copies at most one byte less than the buffer holds; the event was zeroed, so the text stays
    // terminated.
    std::strncpy(e.text.text, text, sizeof e.text.text - 1);
    return e;
}

TEST(ConsoleKeys, TheConsoleOpensOnlyWhereDevelopmentIsEnabledAndEscapeClosesIt) {
    struct Case {
        SDL_Event event;
        bool open;
        bool enabled;
        ConsoleKeyAction expected;
        const char* what;
    };
    const Case cases[] = {
        {KeyDown(SDLK_BACKQUOTE), false, false, ConsoleKeyAction::None, "a player build: the game sees the key"},
        {KeyDown(SDLK_F1), false, false, ConsoleKeyAction::None, "a player build, F1"},
        {Typed("`"), false, false, ConsoleKeyAction::None, "a player build types what it likes"},
        {KeyDown(SDLK_BACKQUOTE), false, true, ConsoleKeyAction::Open, "development: backquote opens"},
        {KeyDown(SDLK_F1), true, true, ConsoleKeyAction::Close, "F1 closes"},
        {KeyDown(SDLK_ESCAPE), true, true, ConsoleKeyAction::Close, "Escape closes, not the game's back key"},
        {KeyDown(SDLK_ESCAPE), false, true, ConsoleKeyAction::None, "closed, Escape is the game's"},
        {KeyDown(SDLK_ESCAPE), true, false, ConsoleKeyAction::Close, "an open console closes after all"},
        {Typed("`"), true, true, ConsoleKeyAction::Swallow, "the toggle's character stays out of the line"},
        {Typed("a"), true, true, ConsoleKeyAction::None, "typing goes to the line"},
    };
    for (const Case& c : cases) EXPECT_EQ(ConsoleKeyFor(c.event, c.open, c.enabled), c.expected) << c.what;
}

}  // namespace
