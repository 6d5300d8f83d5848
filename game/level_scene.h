#pragma once
// The level scene "MainGameTheme1": pools, camera, road, runner, HUD, beat map and the level's
// managers, assembled from the tuning and the catalogue.
#include <functional>

#include "game/game_content.h"

namespace starhop {

class CanvasController;
class GameManager;

// Builds the level scene into the scene being loaded.
void BuildLevelScene(const GameContent& content);

// Called as a level is built: before anything of it exists, and once it is whole. A window that
// records its runs for the score server hooks in here; nothing is hooked by default.
struct LevelBuildHooks {
    std::function<void()> before;
    std::function<void(GameManager&, CanvasController&)> after;
};
void SetLevelBuildHooks(LevelBuildHooks hooks);

}  // namespace starhop
