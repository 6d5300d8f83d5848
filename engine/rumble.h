#pragma once
// A game controller's rumble motors, where the platform has them: the window's backend installs
// a motor; headless there is none and a rumble only counts (tests read the count).
#include <cstdint>

namespace engine {

class Rumble {
public:
    // `low` and `high`: strengths of the slow and the fast motor, 0 to 1.
    using Motor = void (*)(float low, float high, int milliseconds);
    static void SetMotor(Motor motor) { motor_ = motor; }
    static void Play(float low, float high, int milliseconds) {
        ++played_;
        if (motor_ != nullptr) motor_(low, high, milliseconds);
    }
    [[nodiscard]] static std::int64_t played() { return played_; }
    static void ResetCount() { played_ = 0; }

private:
    static inline Motor motor_ = nullptr;
    static inline std::int64_t played_ = 0;
};

}  // namespace engine
