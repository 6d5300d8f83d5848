#pragma once
// The phone's vibration. There is no motor here: pulses are counted so a run can report them.
// A game controller's rumble is vibration too, so the same switch silences it.
#include <cstdint>

#include "engine/rumble.h"
#include "progress/comfort_settings.h"

namespace starhop {

class Haptics {
public:
    // Nothing when the player switched haptics off.
    static void MediumImpact() {
        if (ComfortSettings::Haptics()) ++pulses_;
    }
    static void Rumble(float low, float high, int milliseconds) {
        if (ComfortSettings::Haptics()) engine::Rumble::Play(low, high, milliseconds);
    }
    [[nodiscard]] static std::int64_t pulses() { return pulses_; }
    static void Reset() { pulses_ = 0; }

private:
    static inline std::int64_t pulses_ = 0;
};

}  // namespace starhop
