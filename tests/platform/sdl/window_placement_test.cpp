/*
 * Runs PlaceWindow for a 540x960 window on several displays, comparing the exact rectangle and
 * then checking that the window plus its frame stays inside the usable area.
 */
#include "platform/sdl/window_placement.h"

#include <gtest/gtest.h>

namespace platform::sdl {
namespace {

TEST(WindowPlacement, TheWindowAndItsFrameStayInsideTheUsableArea) {
    struct Case {
        const char* what;
        ScreenArea usable;
        WindowFrame frame;
        ScreenArea expected;
    };
    // In the second case 720/960 = 0.75 gives 405x720, and x is (1280 - 405) / 2 = 437.5, cut to
    // 437. In the third, 693 - 30 - 1 leaves 662 rows, so the width is 540 * 662 / 960 = 372.
    const Case cases[] = {
        {"room enough: the asked size, centred", {0, 0, 1920, 1080}, {}, {690, 60, 540, 960}},
        {"a 720-high display: scaled down with the same shape", {0, 0, 1280, 720}, {}, {437, 0, 405, 720}},
        {"a title bar and a top panel take their share", {0, 27, 1280, 693}, {30, 1, 1, 1}, {454, 57, 372, 662}},
        {"a second display to the right", {1920, 0, 1080, 1920}, {}, {2190, 480, 540, 960}},
    };
    for (const Case& c : cases) {
        const ScreenArea placed = PlaceWindow(540, 960, c.usable, c.frame);
        EXPECT_EQ(placed, c.expected) << c.what << ": " << placed.x << "," << placed.y << " " << placed.width << "x"
                                      << placed.height;
        // The placed rectangle excludes the frame, so its borders are added back here.
        EXPECT_GE(placed.y - c.frame.top, c.usable.y) << c.what;
        EXPECT_LE(placed.y + placed.height + c.frame.bottom, c.usable.y + c.usable.height) << c.what;
        EXPECT_GE(placed.x - c.frame.left, c.usable.x) << c.what;
        EXPECT_LE(placed.x + placed.width + c.frame.right, c.usable.x + c.usable.width) << c.what;
    }
}

}  // namespace
}  // namespace platform::sdl
