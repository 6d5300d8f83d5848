#pragma once
// The volume rows' widget tree (see screens/volume_sliders.h) on a panel: MusicLabel,
// TxtMusicValue, SliderMusic, EffectsLabel, TxtEffectsValue, SliderEffects, each slider with
// Track, Fill and Knob > FocusRing. Placed from `top` down; a layout gives the look.
#include "engine/game_object.h"
#include "engine/ui_event.h"
#include "engine/ui_text.h"
#include "screens/volume_sliders.h"

namespace starhop {

VolumeSliders& BuildVolumeSliders(engine::GameObject& panel, float top);

// A label on a panel that lets presses through.
engine::Text& PanelLabel(const char* name, engine::GameObject& parent, engine::Vector2 at, const char* text);

// `event` calls `action` on the component while it lives.
template <class T, class Action>
void CallOn(engine::UIEvent& event, const engine::Handle<T>& target, Action action) {
    event.AddListener([target, action] {
        if (T* live = target.Get()) (live->*action)();
    });
}

}  // namespace starhop
