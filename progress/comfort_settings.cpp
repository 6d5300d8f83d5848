/*
 * Keeps three on/off choices as ints in PlayerPrefs, reading them afresh on each call, so no copy
 * here can go stale.
 */
#include "progress/comfort_settings.h"

#include "engine/player_prefs.h"

namespace starhop {

namespace {
constexpr const char* kReducedMotion = "reducedMotion";
constexpr const char* kHighContrast = "highContrast";
constexpr const char* kHapticsOff = "hapticsOff";
}  // namespace

bool ComfortSettings::ReducedMotion() { return engine::PlayerPrefs::GetInt(kReducedMotion) > 0; }
void ComfortSettings::SetReducedMotion(bool on) { engine::PlayerPrefs::SetInt(kReducedMotion, on ? 1 : 0); }
bool ComfortSettings::HighContrast() { return engine::PlayerPrefs::GetInt(kHighContrast) > 0; }
void ComfortSettings::SetHighContrast(bool on) { engine::PlayerPrefs::SetInt(kHighContrast, on ? 1 : 0); }
// Stored inverted, as an off flag: SetHaptics(true) writes 0, and 0 reads back as on. Keep getter
// and setter flipped together.
bool ComfortSettings::Haptics() { return engine::PlayerPrefs::GetInt(kHapticsOff) <= 0; }
void ComfortSettings::SetHaptics(bool on) { engine::PlayerPrefs::SetInt(kHapticsOff, on ? 0 : 1); }

}  // namespace starhop
