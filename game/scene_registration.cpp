/*
 * Runs the ad and console startup hook registration, then hands the scene manager one builder per
 * scene. Nothing is built here; the builders run when they are called.
 */
#include "game/scene_registration.h"

#include "ads/ad_services.h"
#include "console/developer_console.h"
#include "engine/scene_manager.h"
#include "game/calibration_scene.h"
#include "game/level_scene.h"
#include "game/list_song_scene.h"
#include "game/loading_scene.h"

namespace starhop {

void RegisterScenes(std::shared_ptr<const GameContent> content) {
    RegisterAdStartupHooks();
    RegisterConsoleStartupHooks();
    // The captured shared pointer keeps the content alive for as long as the builder is held, so
    // dereferencing it later is valid.
    engine::SceneManager::Register(kLoadingScene, kLoadingBuildIndex, [content] { BuildLoadingScene(*content); });
    engine::SceneManager::Register(kListSongScene, kListSongBuildIndex, [content] { BuildListSongScene(*content); });
    engine::SceneManager::Register(kLevelScene, kLevelBuildIndex, [content] { BuildLevelScene(*content); });
    engine::SceneManager::Register(kCalibrationScene, kCalibrationBuildIndex, [] { BuildCalibrationScene(); });
}

}  // namespace starhop
