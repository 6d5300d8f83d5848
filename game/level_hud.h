#pragma once
// The result panel's contents in the level scene: the two song suggestions, the completion bar
// with its star reveal, and the press feedback of the panel buttons.
#include "engine/game_object.h"
#include "screens/canvas_controller.h"

namespace starhop {

// Builds under `endgame` (the canvas's result panel) and fills the canvas's slot references.
void BuildResultPanel(CanvasController& canvas, engine::GameObject& endgame);

}  // namespace starhop
