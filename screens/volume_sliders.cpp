/*
 * Keeps two sliders and the SoundManager's volumes in step: Show copies the volumes onto the
 * sliders, and a slider's change is handed to the SoundManager. The percentages are read back from
 * the SoundManager rather than from the sliders, so they show the volume it holds.
 */
#include "screens/volume_sliders.h"

#include <cmath>
#include <string>

#include "level/sound_manager.h"

namespace starhop {

namespace {
void ShowPercent(const engine::Handle<engine::Text>& label, float volume) {
    // Rounded to the nearest whole percent: 0.456 shows as 46%.
    if (engine::Text* text = label.Get()) text->text = std::to_string(std::lround(volume * 100.0F)) + "%";
}
}  // namespace

void VolumeSliders::Show() {
    if (engine::Slider* music = musicSlider.Get()) {
        music->SetValue(SoundManager::MusicVolume(), false);
        music->Focus();
    }
    if (engine::Slider* effects = effectsSlider.Get()) effects->SetValue(SoundManager::EffectsVolume(), false);
    ShowValues();
}

void VolumeSliders::OnMusicChanged() {
    if (const engine::Slider* music = musicSlider.Get()) SoundManager::SetMusicVolume(music->value());
    // Runs even when the slider handle is empty, so the labels are refreshed either way.
    ShowValues();
}

void VolumeSliders::OnEffectsChanged() {
    if (const engine::Slider* effects = effectsSlider.Get()) SoundManager::SetEffectsVolume(effects->value());
    ShowValues();
}

void VolumeSliders::OnEffectsSettled() { SoundManager::PlayEffect(SoundEffect::Star); }

void VolumeSliders::ShowValues() {
    ShowPercent(txtMusicValue, SoundManager::MusicVolume());
    ShowPercent(txtEffectsValue, SoundManager::EffectsVolume());
}

}  // namespace starhop
