/*
 * Moves the timing settings between the settings store and the code that uses them, with range
 * checks both when reading and when writing. A change of the audio offset runs through a full Load
 * and Save, after which ApplyAudioOffset reads the store again and passes the result to the music
 * clock.
 */
#include "screens/timing_settings.h"

#include <algorithm>
#include <cstdlib>
#include <string>

#include "engine/log.h"
#include "engine/music_clock.h"
#include "engine/player_prefs.h"

namespace starhop {

bool TimingSettings::IsFrameRateCap(int cap) {
    return std::find(kFrameRateCaps.begin(), kFrameRateCaps.end(), cap) != kFrameRateCaps.end();
}

TimingSettings TimingSettings::Load() {
    TimingSettings settings;
    const int offset = engine::PlayerPrefs::GetInt(kAudioOffsetKey, 0);
    // Load replaces where Save clamps: a stored 1500 is read as 0, while 1500 held in the struct
    // is saved as 1000.
    if (std::abs(offset) <= kMaxAudioOffsetMs) {
        settings.audioOffsetMs = offset;
    } else {
        engine::LogWarning(std::string("settings: ") + kAudioOffsetKey + " " + std::to_string(offset) +
                           " ms is out of range; using 0");
    }
    const int cap = engine::PlayerPrefs::GetInt(kFrameRateCapKey, 0);
    if (IsFrameRateCap(cap)) {
        settings.frameRateCap = cap;
    } else {
        engine::LogWarning(std::string("settings: ") + kFrameRateCapKey + " " + std::to_string(cap) +
                           " is not one of 30, 60, 120, 0 (unlimited); using unlimited");
    }
    settings.vsync = engine::PlayerPrefs::GetInt(kVSyncKey, 1) != 0;
    return settings;
}

void TimingSettings::Save() const {
    engine::PlayerPrefs::SetInt(kAudioOffsetKey, std::clamp(audioOffsetMs, -kMaxAudioOffsetMs, kMaxAudioOffsetMs));
    engine::PlayerPrefs::SetInt(kFrameRateCapKey, IsFrameRateCap(frameRateCap) ? frameRateCap : 0);
    engine::PlayerPrefs::SetInt(kVSyncKey, vsync ? 1 : 0);
}

void TimingSettings::SetAudioOffsetMs(int ms) {
    // Loaded first so that Save writes the stored cap and VSync back instead of this struct's
    // defaults.
    TimingSettings settings = Load();
    settings.audioOffsetMs = std::clamp(ms, -kMaxAudioOffsetMs, kMaxAudioOffsetMs);
    settings.Save();
    ApplyAudioOffset();
}

// The floating-point divisor keeps the fraction: 150 ms becomes 0.15 s, where an integer one would
// give 0.
void TimingSettings::ApplyAudioOffset() { engine::MusicClock::SetOffsetSeconds(Load().audioOffsetMs / 1000.0); }

}  // namespace starhop
