#pragma once
// The settings panel's widget tree (see screens/settings_panel.h), built hidden over `canvas`;
// its look comes with the song list's layout.
#include "engine/game_object.h"
#include "screens/settings_panel.h"

namespace starhop {

SettingsPanel& BuildSettingsPanel(engine::GameObject& canvas);

}  // namespace starhop
