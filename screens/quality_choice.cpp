/*
 * Translates between an optional level and the stored integer, with an empty optional for
 * following the device. Apply is the one step that both stores the choice and puts it in force.
 */
#include "screens/quality_choice.h"

#include <cctype>

#include "engine/player_prefs.h"
#include "engine/quality_governor.h"
#include "engine/quality_settings.h"

namespace starhop {

namespace {
constexpr int kLevels = static_cast<int>(engine::QualitySettings::names.size());
}

std::optional<int> QualityChoice::Load() {
    const int stored = engine::PlayerPrefs::GetInt(kKey, -1);
    if (stored < 0 || stored >= kLevels) return std::nullopt;
    return stored;
}

void QualityChoice::Apply(std::optional<int> fixedLevel) {
    engine::PlayerPrefs::SetInt(kKey, fixedLevel.value_or(-1));
    engine::QualityGovernor::SetChoice(fixedLevel);
}

// With levels 0 to 5 the steps run from empty to 0, up to 5, then back to empty.
std::optional<int> QualityChoice::Next(std::optional<int> current) {
    if (!current) return 0;
    if (*current + 1 >= kLevels) return std::nullopt;
    return *current + 1;
}

// A given choice indexes the names unchecked, so it must be in range, as results of Load and Next
// are.
std::string QualityChoice::Caption(std::optional<int> choice) {
    std::string name = choice ? std::string(engine::QualitySettings::names[static_cast<std::size_t>(*choice)]) : "Auto";
    for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return "QUALITY: " + name;
}

}  // namespace starhop
