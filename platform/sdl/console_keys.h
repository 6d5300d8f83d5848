#pragma once
// What a key does to the developer console over the window. The console opens only when the
// build settings enable development (engine::ConsoleLine::Enabled); the backquote key or F1
// opens and closes it, and Escape closes it without reaching the game.
#include <SDL.h>

namespace platform::sdl {

enum class ConsoleKeyAction {
    None,  // not the console's: the game sees the event
    Open,
    Close,
    Swallow,  // the toggle key's character: neither the game's nor the input line's
};

[[nodiscard]] ConsoleKeyAction ConsoleKeyFor(const SDL_Event& event, bool open, bool enabled);

}  // namespace platform::sdl
