#pragma once
// Bends the whole world vertically as it recedes: the level writes the bend amount
// (`verticalBend`), the renderer bends what it draws by it.
#include "engine/world_bend.h"

namespace starhop {

using CurvedWorldController = engine::WorldBend;

}  // namespace starhop
