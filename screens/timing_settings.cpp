/*
 * Moves the timing settings between the settings store and the engine parts that use them. Load
 * checks what it reads and Save limits what it writes, so bad values are stopped in both
 * directions. Each setter loads, changes one field, saves, and then hands the result to MusicClock
 * or FramePacing. The InForce methods read MusicClock rather than the store, so the caption shows
 * what is really running.
 */
#include "screens/timing_settings.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "engine/audio_backend.h"
#include "engine/frame_pacing.h"
#include "engine/log.h"
#include "engine/music_clock.h"
#include "engine/player_prefs.h"

namespace starhop {

namespace {

int StoredOffset(const char* key, int limit) {
    const std::string deviceKey = TimingSettings::DeviceKey(key);
    // The device's own key wins when it exists, otherwise the plain key is read. The chosen name
    // is also used in the warning below.
    const std::string& used = engine::PlayerPrefs::HasKey(deviceKey) ? deviceKey : std::string(key);
    const int offset = engine::PlayerPrefs::GetInt(used, 0);
    // Out-of-range values are dropped, not clamped: with a limit of 500, a stored 700 gives 0, not
    // 500.
    if (std::abs(offset) <= limit) return offset;
    engine::LogWarning("settings: " + used + " " + std::to_string(offset) + " ms is out of range (at most " +
                       std::to_string(limit) + " either way); using 0");
    return 0;
}

// Only the plus needs adding, as to_string writes the minus itself: "+12 ms", "0 ms", "-5 ms".
std::string SignedMs(int ms) { return (ms > 0 ? "+" : "") + std::to_string(ms) + " ms"; }

}  // namespace

bool TimingSettings::IsFrameRateCap(int cap) {
    return std::find(kFrameRateCaps.begin(), kFrameRateCaps.end(), cap) != kFrameRateCaps.end();
}

std::string TimingSettings::DeviceKey(const char* key) {
    const std::string device = engine::GetAudioBackend().DeviceName();
    return device.empty() ? std::string(key) : std::string(key) + "@" + device;
}

TimingSettings TimingSettings::Load() {
    TimingSettings settings;
    settings.audioOffsetMs = StoredOffset(kAudioOffsetKey, kMaxAudioOffsetMs);
    settings.visualOffsetMs = StoredOffset(kVisualOffsetKey, kMaxVisualOffsetMs);
    const int cap = engine::PlayerPrefs::GetInt(kFrameRateCapKey, 0);
    // When the test fails, frameRateCap keeps its default of 0, which is unlimited.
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
    engine::PlayerPrefs::SetInt(DeviceKey(kAudioOffsetKey),
                                std::clamp(audioOffsetMs, -kMaxAudioOffsetMs, kMaxAudioOffsetMs));
    engine::PlayerPrefs::SetInt(DeviceKey(kVisualOffsetKey),
                                std::clamp(visualOffsetMs, -kMaxVisualOffsetMs, kMaxVisualOffsetMs));
    engine::PlayerPrefs::SetInt(kFrameRateCapKey, IsFrameRateCap(frameRateCap) ? frameRateCap : 0);
    engine::PlayerPrefs::SetInt(kVSyncKey, vsync ? 1 : 0);
}

void TimingSettings::SetAudioOffsetMs(int ms) {
    // Save writes all four settings, so the stored ones are loaded first to keep the other three.
    TimingSettings settings = Load();
    settings.audioOffsetMs = std::clamp(ms, -kMaxAudioOffsetMs, kMaxAudioOffsetMs);
    settings.Save();
    // Dividing by 1000.0 keeps the fraction: 12 ms becomes 0.012 s, where integer division would
    // give 0.
    engine::MusicClock::SetOffsetSeconds(settings.audioOffsetMs / 1000.0);
}

void TimingSettings::SetVisualOffsetMs(int ms) {
    TimingSettings settings = Load();
    settings.visualOffsetMs = std::clamp(ms, -kMaxVisualOffsetMs, kMaxVisualOffsetMs);
    settings.Save();
    engine::MusicClock::SetVisualOffsetSeconds(settings.visualOffsetMs / 1000.0);
}

void TimingSettings::ApplyOffsets() {
    const TimingSettings settings = Load();
    engine::MusicClock::SetOffsetSeconds(settings.audioOffsetMs / 1000.0);
    engine::MusicClock::SetVisualOffsetSeconds(settings.visualOffsetMs / 1000.0);
}

int TimingSettings::NextFrameRateCap(int cap) {
    const auto* at = std::find(kFrameRateCaps.begin(), kFrameRateCaps.end(), cap);
    // The step forward happens only if the cap was found, so it cannot run past the end. 30 gives
    // 60; 0, the last entry, and an unlisted 45 both give 30.
    if (at == kFrameRateCaps.end() || ++at == kFrameRateCaps.end()) return kFrameRateCaps.front();
    return *at;
}

void TimingSettings::SetFrameRateCap(int cap) {
    TimingSettings settings = Load();
    settings.frameRateCap = IsFrameRateCap(cap) ? cap : 0;
    settings.Save();
    // ApplyPacing loads from the store again, so it has to come after Save.
    ApplyPacing();
}

void TimingSettings::SetVSync(bool on) {
    TimingSettings settings = Load();
    settings.vsync = on;
    settings.Save();
    ApplyPacing();
}

void TimingSettings::ApplyPacing() {
    const TimingSettings settings = Load();
    engine::FramePacing::Set(settings.frameRateCap, settings.vsync);
}

int TimingSettings::AudioOffsetInForceMs() {
    // Rounded because a value such as 0.012 s may come back as slightly under 12 ms, which a plain
    // cast would cut to 11.
    return static_cast<int>(std::lround(engine::MusicClock::OffsetSeconds() * 1000.0));
}

int TimingSettings::VisualOffsetInForceMs() {
    return static_cast<int>(std::lround(engine::MusicClock::VisualOffsetSeconds() * 1000.0));
}

std::string TimingSettings::OffsetsCaption() {
    return "AUDIO " + SignedMs(AudioOffsetInForceMs()) + "   VISUAL " + SignedMs(VisualOffsetInForceMs());
}

}  // namespace starhop
