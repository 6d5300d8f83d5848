#pragma once
// What a full-screen ad shows while it covers the game: its kind, the seconds it still runs and,
// once they have run, a close button. The ad network sets it when an ad opens and clears it when
// the ad closes; the desktop renderer draws it over everything, so a person can tell what is
// happening, and the ad network reads a press on the close button. Allocates nothing.
#include <array>
#include <string_view>

#include "engine/ui_rect_transform.h"

namespace engine {

class FullScreenAdOverlay {
public:
    // `seconds` of real time from now; `closeButtonAfter`: then a close button, not the end.
    static void Show(std::string_view kind, double seconds, bool closeButtonAfter = false);
    static void Hide() {
        shown_ = false;
        closeButton_ = false;
    }
    static void ShowCloseButton() { closeButton_ = shown_; }
    [[nodiscard]] static bool shown() { return shown_; }
    [[nodiscard]] static bool closeButtonShown() { return closeButton_; }
    [[nodiscard]] static bool closeButtonAfter() { return closeButtonAfter_; }
    // The overlay is laid out in a 1080 x 1920 frame fitted to the screen; the close button's
    // rectangle in screen pixels (origin bottom-left) for a screen of `width` x `height`.
    [[nodiscard]] static Rect CloseButtonRect(float width, float height);
    [[nodiscard]] static std::string_view kind() { return {kind_.data(), length_}; }
    [[nodiscard]] static double secondsLeft();

private:
    static inline bool shown_ = false;
    static inline bool closeButton_ = false;
    static inline bool closeButtonAfter_ = false;
    static inline std::array<char, 48> kind_{};
    static inline std::size_t length_ = 0;
    static inline double endsAt_ = 0;
};

}  // namespace engine
