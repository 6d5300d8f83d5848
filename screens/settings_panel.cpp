#include "screens/settings_panel.h"

#include "engine/game_object.h"
#include "engine/scene_manager.h"
#include "screens/quality_choice.h"
#include "screens/scene_flow.h"

namespace starhop {

void SettingsPanel::Open() {
    gameObject().SetActive(true);
    if (VolumeSliders* shown = volumes.Get()) shown->Show();
    if (engine::Text* caption = txtQuality.Get()) caption->text = QualityChoice::Caption(QualityChoice::Load());
}

void SettingsPanel::Close() { gameObject().SetActive(false); }

bool SettingsPanel::isOpen() const { return gameObject().activeInHierarchy(); }

void SettingsPanel::btnTimingClick() { engine::SceneManager::LoadScene(kCalibrationScene); }

void SettingsPanel::btnQualityClick() {
    const std::optional<int> next = QualityChoice::Next(QualityChoice::Load());
    QualityChoice::Apply(next);
    if (engine::Text* caption = txtQuality.Get()) caption->text = QualityChoice::Caption(next);
}

}  // namespace starhop
