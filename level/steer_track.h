#pragma once
// Where the player's finger had the runner sideways, by song time: the last moments of steering,
// each stamped on the runner's run clock (the song time it hops by) at the moment of the pointer
// event behind it. A star is judged on where the runner was at its beat, whatever frame noticed
// it, so the judgement does not depend on the frame rate. Fixed size: no allocation while a level
// runs.
#include <array>
#include <cstddef>

namespace starhop {

class SteerTrack {
public:
    static constexpr std::size_t kCapacity = 128;

    void Add(double songSeconds, float lateral);
    void Clear() { count_ = 0; }
    // The lateral position last steered to at or before `songSeconds`; the oldest one when every
    // sample is later, `fallback` when there are none.
    [[nodiscard]] float LateralAt(double songSeconds, float fallback) const;

private:
    struct Sample {
        double song = 0;
        float lateral = 0;
    };
    std::array<Sample, kCapacity> samples_{};
    std::size_t next_ = 0;
    std::size_t count_ = 0;
};

}  // namespace starhop
