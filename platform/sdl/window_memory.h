#pragma once
// The window's size, place and full-screen state, kept in the settings store when the window
// closes and used when it opens next time without --window.
#include <optional>

namespace platform::sdl {

struct RememberedWindow {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    bool fullscreen = false;
};

// What was kept last time; nullopt when nothing was, or when what is there is no usable window
// (a size below 64 or above 8192 pixels, say, written by hand).
[[nodiscard]] std::optional<RememberedWindow> RecallWindow();
void RememberWindow(const RememberedWindow& window);

}  // namespace platform::sdl
