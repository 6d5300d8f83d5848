/*
 * Produces random numbers from 128 bits of shared state: InitState fills it from a seed, NextUInt
 * advances it, and the other helpers map one draw to their range.
 */
#include "engine/random.h"

namespace engine {

namespace {
std::uint64_t SplitMix(std::uint64_t& x) {
    std::uint64_t z = (x += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}
}  // namespace

void Random::InitState(std::uint64_t seed) {
    state_[0] = SplitMix(seed);
    state_[1] = SplitMix(seed);
    // From an all-zero state the shifts and xors would give zero forever.
    if (state_[0] == 0 && state_[1] == 0) state_[1] = 1;
}

std::uint32_t Random::NextUInt() {
    // xorshift128+
    std::uint64_t s1 = state_[0];
    const std::uint64_t s0 = state_[1];
    state_[0] = s0;
    s1 ^= s1 << 23;
    state_[1] = s1 ^ s0 ^ (s1 >> 17) ^ (s0 >> 26);
    return static_cast<std::uint32_t>((state_[1] + s0) >> 32);
}

float Random::value() {
    // 2^24 + 1 evenly spaced values from 0 to 1, so that 1 itself can come up.
    constexpr std::uint32_t kSteps = 1u << 24;
    const std::uint32_t r = NextUInt() % (kSteps + 1);
    return static_cast<float>(static_cast<double>(r) / kSteps);
}

float Random::Range(float min, float max) {
    return static_cast<float>(min + (static_cast<double>(max) - min) * static_cast<double>(value()));
}

int Random::Range(int min, int max) {
    if (max <= min) return min;
    // Taken in 64 bits because max - min can overflow int. Range(3, 7) has span 4, so a draw of 10
    // gives 3 + 10 % 4 = 5.
    const std::uint64_t span = static_cast<std::uint64_t>(static_cast<std::int64_t>(max) - min);
    return static_cast<int>(min + static_cast<std::int64_t>(NextUInt() % span));
}

int Random::RangeInclusive(int min, int max) {
    if (max < min) return min;
    // The full int range gives 2^32 here, which would wrap to zero in 32 bits.
    const std::uint64_t span = static_cast<std::uint64_t>(static_cast<std::int64_t>(max) - min) + 1;
    return static_cast<int>(min + static_cast<std::int64_t>(NextUInt() % span));
}

}  // namespace engine
