#pragma once
// The first scene: the start-up services, the sound holder with the catalogue, the ad objects
// and the loading screen that opens the next scene.
#include "game/game_content.h"

namespace starhop {

// What every way into the game needs before a scene opens: the start-up services, the sound
// holder and the ad objects (each unless alive already).
void EnsureGameServices(const GameContent& content);

void BuildLoadingScene(const GameContent& content);

}  // namespace starhop
