#pragma once
// The level scene "MainGameTheme1": pools, camera, road, runner, HUD, beat map and the level's
// managers, assembled from the tuning and the catalogue.
#include "game/game_content.h"

namespace starhop {

// Builds the level scene into the scene being loaded.
void BuildLevelScene(const GameContent& content);

}  // namespace starhop
