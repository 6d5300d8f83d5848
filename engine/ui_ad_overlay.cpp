/*
 * Keeps a copy of the ad's kind and its end time on the real-time clock.
 */
#include "engine/ui_ad_overlay.h"

#include <algorithm>

#include "engine/time.h"

namespace engine {

void FullScreenAdOverlay::Show(std::string_view kind, double seconds) {
    // Text beyond the 48-byte store is cut.
    length_ = std::min(kind.size(), kind_.size());
    std::copy_n(kind.begin(), length_, kind_.begin());
    endsAt_ = Time::realtimeAsDouble() + seconds;
    shown_ = true;
}

// Stays at 0 after the end; only Hide clears shown_.
double FullScreenAdOverlay::secondsLeft() { return std::max(0.0, endsAt_ - Time::realtimeAsDouble()); }

}  // namespace engine
