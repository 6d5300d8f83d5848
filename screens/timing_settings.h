#pragma once
// The player's timing settings in the settings store: the audio offset (how much later than the
// device says the player hears the music, in milliseconds; Bluetooth headphones add 150-250),
// VSync and the frame-rate cap of the window.
#include <array>

namespace starhop {

struct TimingSettings {
    static constexpr const char* kAudioOffsetKey = "AudioOffsetMs";
    static constexpr const char* kFrameRateCapKey = "FrameRateCap";
    static constexpr const char* kVSyncKey = "VSync";
    // Offsets beyond a second are a mis-tap, not a device.
    static constexpr int kMaxAudioOffsetMs = 1000;
    // The caps a player can choose; 0 is unlimited (the display's rate with VSync).
    static constexpr std::array<int, 4> kFrameRateCaps{30, 60, 120, 0};

    int audioOffsetMs = 0;
    int frameRateCap = 0;
    bool vsync = true;

    // Out-of-range stored values fall back to the defaults.
    [[nodiscard]] static TimingSettings Load();
    void Save() const;
    [[nodiscard]] static bool IsFrameRateCap(int cap);
    // Stores the offset and hands it to the song clock.
    static void SetAudioOffsetMs(int ms);
    // Hands the stored offset to the song clock.
    static void ApplyAudioOffset();
};

}  // namespace starhop
