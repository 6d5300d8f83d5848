#pragma once
// The developer console drawn over the game window, where the build settings enable development:
// the backquote key or F1 opens and closes it, Escape closes it (see console_keys.h); it shows
// what was typed and answered, and runs each entered line through the console's commands.
#include <SDL.h>

#include <array>
#include <string>
#include <vector>

namespace platform::sdl {

class ConsoleOverlay {
public:
    ConsoleOverlay(SDL_Window* window, SDL_GLContext context);
    ~ConsoleOverlay();
    ConsoleOverlay(const ConsoleOverlay&) = delete;
    ConsoleOverlay& operator=(const ConsoleOverlay&) = delete;

    // True when the event was the console's (the toggle key, or typing while it is open), so the
    // game must not see it.
    [[nodiscard]] bool Handle(const SDL_Event& event);
    // Draws over the current frame when open.
    void Draw();
    [[nodiscard]] bool IsOpen() const { return open_; }

private:
    void Submit();

    bool open_ = false;
    bool focusInput_ = false;
    std::vector<std::string> history_;
    std::array<char, 256> line_{};
    // This ImGui reads keys as per-frame state: a key released in the frame it went down
    // (a quick Return) is released only after the next frame, or the press goes unseen.
    std::vector<SDL_Scancode> pressedThisFrame_;
    std::vector<SDL_Event> releasesForNextFrame_;
};

}  // namespace platform::sdl
