#include "screens/settings_panel.h"

#include "engine/game_object.h"
#include "engine/scene_manager.h"
#include "screens/fps_display.h"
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
    ShowFrameRateSwitch(txtFrameRate);
}

void SettingsPanel::btnFrameRateClick() {
    FPSDisplay::SetShown(!FPSDisplay::Shown());
    ShowFrameRateSwitch(txtFrameRate);
}

void SettingsPanel::Close() { gameObject().SetActive(false); }

bool SettingsPanel::isOpen() const { return gameObject().activeInHierarchy(); }

void SettingsPanel::btnTimingClick() { engine::SceneManager::LoadScene(kCalibrationScene); }

}  // namespace starhop
