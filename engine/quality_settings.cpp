/*
 * Holds the quality level in an atomic, starting at the last name and clamped on every store so
 * that it can index names.
 */
#include "engine/quality_settings.h"

#include <algorithm>
#include <atomic>

namespace engine {
namespace {
std::atomic<int> level{static_cast<int>(QualitySettings::names.size()) - 1};
}  // namespace

int QualitySettings::GetQualityLevel() { return level.load(); }

void QualitySettings::SetQualityLevel(int newLevel) {
    level.store(std::clamp(newLevel, 0, static_cast<int>(names.size()) - 1));
}

}  // namespace engine
