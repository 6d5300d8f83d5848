#pragma once
// Lets the graphics quality follow the device. The window hands it every frame's work (the time
// from the frame's start to its presentation) and the time; it keeps the level while frames
// meet the 60 Hz target and otherwise moves it:
//   - from the start, a short measurement: while most frames of a half-second miss the target,
//     one level down, and measure again;
//   - later, frames that miss the target for most of three seconds take one level down; ten
//     seconds with plenty of room take one level up, unless that level missed within the last
//     half-minute (so it does not swing between two levels).
// Single frames of half a second or more (a scene loading, the window moved) are left out.
// With a fixed choice (the settings panel, --quality) it changes nothing. No heap allocation.
#include <array>
#include <cstddef>
#include <optional>

namespace engine {

class QualityGovernor {
public:
    static constexpr double kTargetSeconds = 1.0 / 60;
    static constexpr double kMissFactor = 1.2;      // a frame over 1.2 x the target missed it
    static constexpr double kHeadroomFactor = 0.6;  // a median under 0.6 x leaves room for more
    static constexpr double kMeasureSeconds = 0.5;
    static constexpr double kSustainSeconds = 3;
    static constexpr double kRoomSeconds = 10;
    static constexpr double kRetrySeconds = 30;
    static constexpr double kHitchSeconds = 0.5;

    // None: the level follows the device (the default). A level: fixed there (clamped), and set now.
    static void SetChoice(std::optional<int> fixedLevel);
    [[nodiscard]] static std::optional<int> Choice() { return choice_; }
    // One frame: its work and the time it ended, in seconds.
    static void OnFrame(double workSeconds, double nowSeconds);
    // Back to following the device from a new measurement.
    static void Reset();

private:
    static void EndWindow(double nowSeconds);

    static inline std::optional<int> choice_;
    static inline bool measuring_ = true;
    static inline double windowStart_ = -1;
    static inline std::size_t frames_ = 0;
    static inline std::size_t misses_ = 0;
    static inline std::array<float, 512> work_{};  // the window's first frames, for the median
    static inline double roomSeconds_ = 0;
    static inline std::array<double, 6> missedAt_{-1e9, -1e9, -1e9, -1e9, -1e9, -1e9};
};

}  // namespace engine
