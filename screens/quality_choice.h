#pragma once
// The player's graphics quality choice in the settings store: follow the device (the default),
// or one fixed level. The settings panel steps through them; the window applies the stored one.
#include <optional>
#include <string>

namespace starhop {

struct QualityChoice {
    static constexpr const char* kKey = "QualityChoice";  // -1: follow the device; 0..5: that level

    // A stored value out of range reads as following the device.
    [[nodiscard]] static std::optional<int> Load();
    // Stores the choice and hands it to the quality governor.
    static void Apply(std::optional<int> fixedLevel);
    // The one after `current`: following the device, then each level from the fastest up, round.
    [[nodiscard]] static std::optional<int> Next(std::optional<int> current);
    // "QUALITY: AUTO" or "QUALITY: " and the level's name, as the panel's button shows it.
    [[nodiscard]] static std::string Caption(std::optional<int> choice);
};

}  // namespace starhop
