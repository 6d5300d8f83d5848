#pragma once
// How well charted beats match beats known to be right: each detected beat may pair with one
// reference beat within the tolerance, nearest first.
#include <vector>

namespace starhop {

struct BeatMatch {
    int hits = 0;
    int detected = 0;
    int reference = 0;
    [[nodiscard]] double precision() const { return detected > 0 ? static_cast<double>(hits) / detected : 0.0; }
    [[nodiscard]] double recall() const { return reference > 0 ? static_cast<double>(hits) / reference : 0.0; }
    [[nodiscard]] double fMeasure() const {
        const double sum = precision() + recall();
        return sum > 0 ? 2 * precision() * recall() / sum : 0.0;
    }
};

// Both lists ascending, in seconds.
[[nodiscard]] BeatMatch MatchBeats(const std::vector<float>& detected, const std::vector<float>& reference,
                                   float tolerance = 0.05F);

}  // namespace starhop
