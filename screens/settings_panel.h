#pragma once
// The settings panel over the song list: the volumes (see VolumeSliders), the graphics quality
// (following the device, or fixed at a level), the frame-rate overlay's switch, the two timing
// offsets in force with the way to their calibration, the frame-rate cap and VSync, the privacy
// choices, and Close. The panel is this component's object; the song list opens it and hands it
// the back key while it is open.
#include "engine/component.h"
#include "engine/handle.h"
#include "engine/ui_text.h"
#include "screens/comfort_panel.h"
#include "screens/consent_panel.h"
#include "screens/volume_sliders.h"

namespace starhop {

class SettingsPanel : public engine::Component {
public:
    engine::Handle<VolumeSliders> volumes;
    engine::Handle<engine::Text> txtQuality;  // the quality button's caption
    // The caption of the frame-rate switch: "ON" or "OFF".
    engine::Handle<engine::Text> txtFrameRate;
    engine::Handle<engine::Text> txtOffsets;   // "AUDIO +12 ms   VISUAL 0 ms"
    engine::Handle<engine::Text> txtFrameCap;  // the cap button's caption
    engine::Handle<engine::Text> txtVSync;     // the VSync button's caption
    engine::Handle<ConsentPanel> consent;
    engine::Handle<ComfortPanel> comfort;

    // Shows the stored volumes, with the music slider taking the arrow keys.
    void Open();
    // Closes the privacy or comfort panel when one is open over this one, else this panel.
    void Close();
    [[nodiscard]] bool isOpen() const;

    // The timing calibration scene; the song list opens this panel again when the player comes
    // back from it, showing the offsets just set.
    void btnTimingClick();
    // Taken (and cleared) by the song list as it starts.
    static bool TakeReopenRequest();
    // The next quality choice (see QualityChoice), stored and applied at once.
    void btnQualityClick();
    // Shows or hides the frame-rate overlay in levels.
    void btnFrameRateClick();
    // The next frame-rate cap (30, 60, 120, none), and VSync on or off; stored and applied at once.
    void btnFrameCapClick();
    void btnVSyncClick();
    // The timing values in force on the panel's captions.
    void ShowTiming();
    // The privacy panel, showing the choice in force.
    void btnPrivacyClick();
    // The comfort choices: reduced motion and haptics.
    void btnComfortClick();

private:
    static inline bool reopenRequested_ = false;
};

}  // namespace starhop
