#include "screens/settings_panel.h"

#include "engine/game_object.h"
#include "engine/scene_manager.h"
#include "screens/fps_display.h"
#include "screens/quality_choice.h"
#include "screens/scene_flow.h"

namespace starhop {

namespace {
void ShowFrameRateSwitch(const engine::Handle<engine::Text>& caption) {
    if (engine::Text* text = caption.Get()) text->text = FPSDisplay::Shown() ? "ON" : "OFF";
}
}  // namespace

void SettingsPanel::Open() {
    gameObject().SetActive(true);
    if (VolumeSliders* shown = volumes.Get()) shown->Show();
    if (engine::Text* caption = txtQuality.Get()) caption->text = QualityChoice::Caption(QualityChoice::Load());
    ShowFrameRateSwitch(txtFrameRate);
}

void SettingsPanel::btnFrameRateClick() {
    FPSDisplay::SetShown(!FPSDisplay::Shown());
    ShowFrameRateSwitch(txtFrameRate);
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
