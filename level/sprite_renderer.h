#pragma once
// The level draws pictures in the world (milestone signs, the background) with the engine's
// sprite renderer.
#include "engine/sprite_renderer.h"

namespace starhop {

using SpriteRenderer = engine::SpriteRenderer;

}  // namespace starhop
