/*
 * Stores the window's geometry as five integer settings in PlayerPrefs and reads it back.
 * RememberWindow writes values unchecked; the range tests are all in RecallWindow, so an unusable
 * window is stored but comes back as nullopt.
 */
#include "platform/sdl/window_memory.h"

#include "engine/player_prefs.h"

namespace platform::sdl {
namespace {

// These names are the stored format: after renaming one, the value kept under the old name is no
// longer found.
constexpr const char* kX = "window_x";
constexpr const char* kY = "window_y";
constexpr const char* kWidth = "window_width";
constexpr const char* kHeight = "window_height";
constexpr const char* kFullscreen = "window_fullscreen";
constexpr int kSmallest = 64;
constexpr int kLargest = 8192;
constexpr int kFarthest = 1 << 16;  // a place beyond every desktop is no place

}  // namespace

std::optional<RememberedWindow> RecallWindow() {
    using engine::PlayerPrefs;
    // Only the size is required. A missing place falls back to 0, 0 and a missing full-screen flag
    // to false.
    if (!PlayerPrefs::HasKey(kWidth) || !PlayerPrefs::HasKey(kHeight)) return std::nullopt;
    RememberedWindow window;
    window.x = PlayerPrefs::GetInt(kX, 0);
    window.y = PlayerPrefs::GetInt(kY, 0);
    window.width = PlayerPrefs::GetInt(kWidth, 0);
    window.height = PlayerPrefs::GetInt(kHeight, 0);
    window.fullscreen = PlayerPrefs::GetInt(kFullscreen, 0) != 0;
    // Both limits count as inside: a width of 64 passes, 63 does not. Negative places are allowed,
    // since a monitor may lie left of or above the main one.
    const auto inside = [](int value, int low, int high) { return value >= low && value <= high; };
    if (!inside(window.width, kSmallest, kLargest) || !inside(window.height, kSmallest, kLargest) ||
        !inside(window.x, -kFarthest, kFarthest) || !inside(window.y, -kFarthest, kFarthest)) {
        return std::nullopt;
    }
    return window;
}

void RememberWindow(const RememberedWindow& window) {
    using engine::PlayerPrefs;
    PlayerPrefs::SetInt(kX, window.x);
    PlayerPrefs::SetInt(kY, window.y);
    PlayerPrefs::SetInt(kWidth, window.width);
    PlayerPrefs::SetInt(kHeight, window.height);
    PlayerPrefs::SetInt(kFullscreen, window.fullscreen ? 1 : 0);
}

}  // namespace platform::sdl
