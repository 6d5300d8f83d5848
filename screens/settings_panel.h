#pragma once
// The settings panel over the song list: the music and effects volumes on two sliders, applied
// and stored as they move (the previewed song follows; letting go of the effects slider plays a
// short effect at the new level), the way to the audio-timing calibration, and Close. The panel
// is this component's object; the song list opens it and hands it the back key while it is open.
#include "engine/component.h"
#include "engine/handle.h"
#include "engine/ui_slider.h"
#include "engine/ui_text.h"

namespace starhop {

class SettingsPanel : public engine::Component {
public:
    engine::Handle<engine::Slider> musicSlider;
    engine::Handle<engine::Slider> effectsSlider;
    engine::Handle<engine::Text> txtMusicValue;
    engine::Handle<engine::Text> txtEffectsValue;

    // Shows the stored volumes, with the music slider taking the arrow keys.
    void Open();
    void Close();
    [[nodiscard]] bool isOpen() const;

    // From the sliders.
    void OnMusicChanged();
    void OnEffectsChanged();
    void OnEffectsSettled();
    // The audio-offset calibration scene.
    void btnTimingClick();

private:
    void ShowValues();
};

}  // namespace starhop
