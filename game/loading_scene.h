#pragma once
// The first scene: the start-up services, the sound holder with the catalogue, the ad objects
// and the loading screen that opens the next scene.
#include "game/game_content.h"

namespace starhop {

void BuildLoadingScene(const GameContent& content);

}  // namespace starhop
