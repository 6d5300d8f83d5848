#pragma once
// The game's scenes: the loading scene (build index 0), the song list "ListSong" (1), the level
// "MainGameTheme1" (2) and the timing calibration "Calibration" (3), built from the game content.
#include <memory>

#include "game/game_content.h"
#include "screens/scene_flow.h"

namespace starhop {

// Registers the scenes with the scene manager.
void RegisterScenes(std::shared_ptr<const GameContent> content);

}  // namespace starhop
