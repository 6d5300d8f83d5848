#pragma once
// The result panel's contents in the level scene: the two song suggestions, the completion bar
// with its star reveal, and the press feedback of the panel buttons.
#include <string>

#include "engine/game_object.h"
#include "engine/ui_image.h"
#include "screens/canvas_controller.h"

namespace starhop {

// Builds under `endgame` (the canvas's result panel) and fills the canvas's slot references.
void BuildResultPanel(CanvasController& canvas, engine::GameObject& endgame);

// Lays the level's interface out from its layout file and adds the widgets that show what the
// level knows: the song progress bar, the Perfect/Good label, the continue countdown, the
// first-run steering hint and the frame-rate overlay.
void StyleLevelHud(engine::GameObject& canvasObject, engine::Image& hopLabel, const std::string& perfectSprite,
                   const std::string& goodSprite);

}  // namespace starhop
