#pragma once
// Where the desktop window goes: inside the display's usable area (without panels and docks),
// its frame included, at the asked size or scaled down to fit with the same shape, centred.
namespace platform::sdl {

struct ScreenArea {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    bool operator==(const ScreenArea&) const = default;
};

// The window manager's frame around the drawable part.
struct WindowFrame {
    int top = 0;
    int left = 0;
    int bottom = 0;
    int right = 0;
};

// The drawable part's position and size for a window asked at `width` × `height`.
[[nodiscard]] ScreenArea PlaceWindow(int width, int height, const ScreenArea& usable, const WindowFrame& frame);

}  // namespace platform::sdl
