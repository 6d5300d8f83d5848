#pragma once
// What a full-screen ad shows while it covers the game: its kind and the seconds it still runs.
// The ad network sets it when an ad opens and clears it when the ad closes; the desktop renderer
// draws it over everything, so a person can tell what is happening. Allocates nothing.
#include <array>
#include <string_view>

namespace engine {

class FullScreenAdOverlay {
public:
    // `seconds` of real time from now.
    static void Show(std::string_view kind, double seconds);
    static void Hide() { shown_ = false; }
    [[nodiscard]] static bool shown() { return shown_; }
    [[nodiscard]] static std::string_view kind() { return {kind_.data(), length_}; }
    [[nodiscard]] static double secondsLeft();

private:
    static inline bool shown_ = false;
    static inline std::array<char, 48> kind_{};
    static inline std::size_t length_ = 0;
    static inline double endsAt_ = 0;
};

}  // namespace engine
