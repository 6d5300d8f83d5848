#pragma once
// The volume rows' widget tree (see screens/volume_sliders.h) on a panel: TxtMusicValue,
// SliderMusic, TxtEffectsValue, SliderEffects, each slider with Track, Fill and Knob > FocusRing.
// The panel's layout places them and adds the rows' captions.
#include "engine/game_object.h"
#include "engine/ui_event.h"
#include "engine/ui_text.h"
#include "screens/volume_sliders.h"

namespace starhop {

VolumeSliders& BuildVolumeSliders(engine::GameObject& panel);

// A label on a panel that lets presses through; the layout places and styles it.
engine::Text& PanelLabel(const char* name, engine::GameObject& parent);

// `event` calls `action` on the component while it lives.
template <class T, class Action>
void CallOn(engine::UIEvent& event, const engine::Handle<T>& target, Action action) {
    event.AddListener([target, action] {
        if (T* live = target.Get()) (live->*action)();
    });
}

}  // namespace starhop
