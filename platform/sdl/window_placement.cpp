/*
 * Takes the frame's margins off the usable area, shrinks the asked size by one common factor if it
 * is too big, and centres the result in the room that is left.
 */
#include "platform/sdl/window_placement.h"

#include <algorithm>
#include <cmath>

namespace platform::sdl {

ScreenArea PlaceWindow(int width, int height, const ScreenArea& usable, const WindowFrame& frame) {
    const int roomWidth = std::max(usable.width - frame.left - frame.right, 1);
    const int roomHeight = std::max(usable.height - frame.top - frame.bottom, 1);
    const int askedWidth = std::max(width, 1);
    const int askedHeight = std::max(height, 1);
    // The 1.0 keeps small windows from growing. Asking for 1600 × 900 in a 1280 × 770 room gives
    // 0.8, so 1280 × 720 with 25 pixels spare above.
    const double scale =
        std::min({1.0, static_cast<double>(roomWidth) / askedWidth, static_cast<double>(roomHeight) / askedHeight});
    ScreenArea placed;
    placed.width = std::max(static_cast<int>(std::floor(askedWidth * scale)), 1);
    placed.height = std::max(static_cast<int>(std::floor(askedHeight * scale)), 1);
    placed.x = usable.x + frame.left + (roomWidth - placed.width) / 2;
    placed.y = usable.y + frame.top + (roomHeight - placed.height) / 2;
    return placed;
}

}  // namespace platform::sdl
