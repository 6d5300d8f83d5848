#pragma once
// The phone's vibration. There is no motor here: pulses are counted so a run can report them.
#include <cstdint>

#include "progress/comfort_settings.h"

namespace starhop {

class Haptics {
public:
    // Nothing when the player switched haptics off.
    static void MediumImpact() {
        if (ComfortSettings::Haptics()) ++pulses_;
    }
    [[nodiscard]] static std::int64_t pulses() { return pulses_; }
    static void Reset() { pulses_ = 0; }

private:
    static inline std::int64_t pulses_ = 0;
};

}  // namespace starhop
