#pragma once
// Graphics quality levels by index; the level is kept for the process's life.
#include <array>
#include <string_view>

namespace engine {

class QualitySettings {
public:
    static constexpr std::array<std::string_view, 6> names = {"Fastest", "Fast",      "Simple",
                                                              "Good",    "Beautiful", "Fantastic"};

    [[nodiscard]] static int GetQualityLevel();
    // Out-of-range levels are clamped to the nearest level.
    static void SetQualityLevel(int level);
    [[nodiscard]] static std::string_view CurrentName() { return names[static_cast<std::size_t>(GetQualityLevel())]; }
};

}  // namespace engine
