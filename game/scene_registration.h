#pragma once
// The game's three scenes: the loading scene (build index 0), the song list "ListSong" (1) and
// the level "MainGameTheme1" (2), built from the game content.
#include <memory>

#include "game/game_content.h"
#include "screens/scene_flow.h"

namespace starhop {

// Registers the three scenes with the scene manager.
void RegisterScenes(std::shared_ptr<const GameContent> content);

}  // namespace starhop
