#include "screens/loadding.h"

#include "engine/player_prefs.h"
#include "engine/scene_manager.h"
#include "screens/player_progress_controller.h"
#include "screens/scene_flow.h"
#include "screens/song_unlocks.h"

namespace starhop {

namespace {
constexpr const char* kLaunchedBefore = "landau";
}  // namespace

void Loadding::Start() { StartRoutine(LoadScene()); }

engine::Routine Loadding::LoadScene() {
    co_await engine::WaitForSeconds{kWaitSeconds};
    ResetUnlockKindsFromCatalogue();
    PlayerProgressController::setFirtApp(1);
    if (engine::PlayerPrefs::HasKey(kLaunchedBefore)) {
        engine::SceneManager::LoadScene(kListSongBuildIndex);
        co_return;
    }
    PlayerProgressController::SetMusicPlay(0);
    engine::SceneManager::LoadScene(kLevelBuildIndex);
    engine::PlayerPrefs::SetInt(kLaunchedBefore, 1);
}

}  // namespace starhop
