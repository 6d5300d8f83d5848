#pragma once
// The settings panel over the song list: the volumes (see VolumeSliders), the graphics quality
// (following the device, or fixed at a level), the frame-rate overlay's switch, the way to the
// audio-timing calibration, and Close. The panel is this component's object; the song list opens
// it and hands it the back key while it is open.
#include "engine/component.h"
#include "engine/handle.h"
#include "engine/ui_text.h"
#include "screens/volume_sliders.h"

namespace starhop {

class SettingsPanel : public engine::Component {
public:
    engine::Handle<VolumeSliders> volumes;
    engine::Handle<engine::Text> txtQuality;  // the quality button's caption
    // The caption of the frame-rate switch: "ON" or "OFF".
    engine::Handle<engine::Text> txtFrameRate;

    // Shows the stored volumes, with the music slider taking the arrow keys.
    void Open();
    void Close();
    [[nodiscard]] bool isOpen() const;

    // The audio-offset calibration scene.
    void btnTimingClick();
    // The next quality choice (see QualityChoice), stored and applied at once.
    void btnQualityClick();
    // Shows or hides the frame-rate overlay in levels.
    void btnFrameRateClick();
};

}  // namespace starhop
