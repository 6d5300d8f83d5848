#include "screens/settings_panel.h"

#include <cmath>
#include <string>

#include "engine/game_object.h"
#include "engine/scene_manager.h"
#include "level/sound_manager.h"
#include "screens/scene_flow.h"

namespace starhop {

namespace {
void ShowPercent(const engine::Handle<engine::Text>& label, float volume) {
    if (engine::Text* text = label.Get()) text->text = std::to_string(std::lround(volume * 100.0F)) + "%";
}
}  // namespace

void SettingsPanel::Open() {
    gameObject().SetActive(true);
    if (engine::Slider* music = musicSlider.Get()) {
        music->SetValue(SoundManager::MusicVolume(), false);
        music->Focus();
    }
    if (engine::Slider* effects = effectsSlider.Get()) effects->SetValue(SoundManager::EffectsVolume(), false);
    ShowValues();
}

void SettingsPanel::Close() { gameObject().SetActive(false); }

bool SettingsPanel::isOpen() const { return gameObject().activeInHierarchy(); }

void SettingsPanel::OnMusicChanged() {
    if (const engine::Slider* music = musicSlider.Get()) SoundManager::SetMusicVolume(music->value());
    ShowValues();
}

void SettingsPanel::OnEffectsChanged() {
    if (const engine::Slider* effects = effectsSlider.Get()) SoundManager::SetEffectsVolume(effects->value());
    ShowValues();
}

void SettingsPanel::OnEffectsSettled() { SoundManager::PlayEffect(SoundEffect::Star); }

void SettingsPanel::btnTimingClick() { engine::SceneManager::LoadScene(kCalibrationScene); }

void SettingsPanel::ShowValues() {
    ShowPercent(txtMusicValue, SoundManager::MusicVolume());
    ShowPercent(txtEffectsValue, SoundManager::EffectsVolume());
}

}  // namespace starhop
