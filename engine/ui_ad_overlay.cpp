/*
 * Keeps the full-screen ad's label, deadline and close button state in statics, from which the
 * countdown and button place are worked out.
 */
#include "engine/ui_ad_overlay.h"

#include <algorithm>

#include "engine/time.h"

namespace engine {

void FullScreenAdOverlay::Show(std::string_view kind, double seconds, bool closeButtonAfter) {
    closeButtonAfter_ = closeButtonAfter;
    // A longer kind is cut to the 48-character buffer; length_ marks its end, since no terminator
    // is stored.
    length_ = std::min(kind.size(), kind_.size());
    std::copy_n(kind.begin(), length_, kind_.begin());
    endsAt_ = Time::realtimeAsDouble() + seconds;
    shown_ = true;
    closeButton_ = false;
}

Rect FullScreenAdOverlay::CloseButtonRect(float width, float height) {
    const float s = std::min(width / 1080.0F, height / 1920.0F);
    constexpr float kX = 410, kY = 820, kSize = 110;  // reference units from the centre
    return {width * 0.5F + (kX - kSize * 0.5F) * s, height * 0.5F + (kY - kSize * 0.5F) * s, kSize * s, kSize * s};
}

double FullScreenAdOverlay::secondsLeft() { return std::max(0.0, endsAt_ - Time::realtimeAsDouble()); }

}  // namespace engine
