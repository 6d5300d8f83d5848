#include "screens/settings_panel.h"

#include "engine/game_object.h"
#include "engine/scene_manager.h"
#include "screens/scene_flow.h"

namespace starhop {

void SettingsPanel::Open() {
    gameObject().SetActive(true);
    if (VolumeSliders* shown = volumes.Get()) shown->Show();
}

void SettingsPanel::Close() {
    if (ConsentPanel* privacy = consent.Get(); privacy != nullptr && privacy->isOpen()) {
        privacy->Close();
        return;
    }
    gameObject().SetActive(false);
}

void SettingsPanel::btnPrivacyClick() {
    if (ConsentPanel* privacy = consent.Get()) privacy->Open();
}

bool SettingsPanel::isOpen() const { return gameObject().activeInHierarchy(); }

void SettingsPanel::btnTimingClick() { engine::SceneManager::LoadScene(kCalibrationScene); }

}  // namespace starhop
