/*
 * Uses its own object's active state as the open flag, so no separate field can disagree with what
 * is on screen.
 */
#include "screens/settings_panel.h"

#include "engine/game_object.h"
#include "engine/scene_manager.h"
#include "screens/scene_flow.h"

namespace starhop {

void SettingsPanel::Open() {
    gameObject().SetActive(true);
    if (VolumeSliders* shown = volumes.Get()) shown->Show();
}

void SettingsPanel::Close() { gameObject().SetActive(false); }

// A hidden parent also makes the panel count as closed.
bool SettingsPanel::isOpen() const { return gameObject().activeInHierarchy(); }

void SettingsPanel::btnTimingClick() { engine::SceneManager::LoadScene(kCalibrationScene); }

}  // namespace starhop
