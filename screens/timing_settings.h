#pragma once
// The player's timing settings in the settings store:
// - the audio/input offset: how much later than the device says the player hears the music and
//   taps to it, in milliseconds (Bluetooth headphones add 150-250);
// - the visual offset: how much later than a frame is drawn the player sees it (a slow display);
// - VSync and the frame-rate cap of the window.
// The offsets belong to the audio output: they are kept per output device where the device has
// a name ("AudioOffsetMs@<device>"), falling back to the plain key (what a device without a name,
// or one never calibrated, uses).
#include <array>
#include <string>

namespace starhop {

struct TimingSettings {
    static constexpr const char* kAudioOffsetKey = "AudioOffsetMs";
    static constexpr const char* kVisualOffsetKey = "VisualOffsetMs";
    static constexpr const char* kFrameRateCapKey = "FrameRateCap";
    static constexpr const char* kVSyncKey = "VSync";
    // Offsets beyond a second are a mis-tap, not a device.
    static constexpr int kMaxAudioOffsetMs = 1000;
    static constexpr int kMaxVisualOffsetMs = 500;
    // The caps a player can choose; 0 is unlimited (the display's rate with VSync).
    static constexpr std::array<int, 4> kFrameRateCaps{30, 60, 120, 0};

    int audioOffsetMs = 0;
    int visualOffsetMs = 0;
    int frameRateCap = 0;
    bool vsync = true;

    // Out-of-range stored values fall back to the defaults.
    [[nodiscard]] static TimingSettings Load();
    void Save() const;
    [[nodiscard]] static bool IsFrameRateCap(int cap);
    // The key an offset is stored under for the audio output in use.
    [[nodiscard]] static std::string DeviceKey(const char* key);

    // Store an offset and hand it to the song clock.
    static void SetAudioOffsetMs(int ms);
    static void SetVisualOffsetMs(int ms);
    // The stored offsets to the song clock.
    static void ApplyOffsets();
    // The cap after `cap` in kFrameRateCaps (round again after unlimited).
    [[nodiscard]] static int NextFrameRateCap(int cap);
    // Store the window's pacing and hand it to the window.
    static void SetFrameRateCap(int cap);
    static void SetVSync(bool on);
    static void ApplyPacing();

    // The offsets in force (an offset given for one run counts), in whole milliseconds.
    [[nodiscard]] static int AudioOffsetInForceMs();
    [[nodiscard]] static int VisualOffsetInForceMs();
    // "Audio +12 ms · Visual 0 ms": what the settings panel shows.
    [[nodiscard]] static std::string OffsetsCaption();
};

}  // namespace starhop
