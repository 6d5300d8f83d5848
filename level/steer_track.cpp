/*
 * Keeps the latest samples in a ring, overwriting the oldest when full, and searches from the
 * newest backwards, which relies on samples being added in song-time order.
 */
#include "level/steer_track.h"

namespace starhop {

void SteerTrack::Add(double songSeconds, float lateral) {
    samples_[next_] = {songSeconds, lateral};
    next_ = (next_ + 1) % kCapacity;
    if (count_ < kCapacity) ++count_;
}

float SteerTrack::LateralAt(double songSeconds, float fallback) const {
    if (count_ == 0) return fallback;
    float oldest = fallback;
    for (std::size_t k = 1; k <= count_; ++k) {
        // With next_ at 2, k = 1 reads slot 1 and k = 3 reads slot 127; adding kCapacity keeps the
        // unsigned subtraction from wrapping.
        const Sample& sample = samples_[(next_ + kCapacity - k) % kCapacity];
        if (sample.song <= songSeconds) return sample.lateral;
        oldest = sample.lateral;
    }
    return oldest;
}

}  // namespace starhop
