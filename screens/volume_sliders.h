#pragma once
// The music and effects volumes on two sliders with their percentages, applied and stored as
// they move (what plays follows at once; letting go of the effects slider plays a short effect at
// the new level). The settings panel and the pause panel each carry one.
#include "engine/component.h"
#include "engine/handle.h"
#include "engine/ui_slider.h"
#include "engine/ui_text.h"

namespace starhop {

class VolumeSliders : public engine::Component {
public:
    engine::Handle<engine::Slider> musicSlider;
    engine::Handle<engine::Slider> effectsSlider;
    engine::Handle<engine::Text> txtMusicValue;
    engine::Handle<engine::Text> txtEffectsValue;

    // Shows the stored volumes, with the music slider taking the arrow keys.
    void Show();

    // From the sliders.
    void OnMusicChanged();
    void OnEffectsChanged();
    void OnEffectsSettled();

private:
    void ShowValues();
};

}  // namespace starhop
