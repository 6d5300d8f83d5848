#pragma once
// The global random generator. Seeded runs are identical on every machine: the generator and
// the range mappings are our own, not the standard library's distributions.
#include <cstdint>

namespace engine {

class Random {
public:
    static void InitState(std::uint64_t seed);
    // Uniform in [min, max]; both ends possible.
    [[nodiscard]] static float Range(float min, float max);
    // Uniform integer in [min, max); returns min when max <= min.
    [[nodiscard]] static int Range(int min, int max);
    // Uniform integer in [min, max]; both ends possible.
    [[nodiscard]] static int RangeInclusive(int min, int max);
    // Uniform in [0, 1], both ends possible.
    [[nodiscard]] static float value();
    [[nodiscard]] static std::uint32_t NextUInt();

private:
    static inline std::uint64_t state_[2] = {0x9E3779B97F4A7C15ull, 0xBF58476D1CE4E5B9ull};
};

}  // namespace engine
