#include "platform/sdl/console_keys.h"

namespace platform::sdl {

ConsoleKeyAction ConsoleKeyFor(const SDL_Event& event, bool open, bool enabled) {
    if (!enabled && !open) return ConsoleKeyAction::None;
    if (event.type == SDL_KEYDOWN && event.key.repeat == 0) {
        const SDL_Keycode key = event.key.keysym.sym;
        if (key == SDLK_BACKQUOTE || key == SDLK_F1) return open ? ConsoleKeyAction::Close : ConsoleKeyAction::Open;
        if (key == SDLK_ESCAPE && open) return ConsoleKeyAction::Close;
    }
    // The toggle key's character arrives after it; it must not land in the input line.
    if (event.type == SDL_TEXTINPUT && event.text.text[0] == '`') return ConsoleKeyAction::Swallow;
    return ConsoleKeyAction::None;
}

}  // namespace platform::sdl
