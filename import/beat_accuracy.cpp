#include "import/beat_accuracy.h"

#include <cmath>

namespace starhop {

BeatMatch MatchBeats(const std::vector<float>& detected, const std::vector<float>& reference, float tolerance) {
    BeatMatch match;
    match.detected = static_cast<int>(detected.size());
    match.reference = static_cast<int>(reference.size());
    // Both ascending: walk them together, pairing a detected beat with the nearest free reference.
    std::size_t r = 0;
    for (const float beat : detected) {
        while (r < reference.size() && reference[r] < beat - tolerance) ++r;
        if (r == reference.size()) break;
        if (std::abs(reference[r] - beat) > tolerance) continue;
        // A later detected beat may sit closer to the next reference; take this one as is.
        ++match.hits;
        ++r;
    }
    return match;
}

}  // namespace starhop
