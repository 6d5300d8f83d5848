/*
 * Builds the music and effects volume rows on a panel and wires them to a VolumeSliders component.
 * Each slider is assembled as a small tree of nodes whose fill, knob and focus ring are handed to
 * the Slider, then the sliders and value labels are handed to VolumeSliders. The listeners are
 * connected last, when those handles are set.
 */
#include "game/volume_sliders_scene.h"

#include "engine/ui_image.h"
#include "engine/ui_rect_transform.h"
#include "game/scene_nodes.h"

namespace starhop {

namespace {

// A volume slider with its track, fill and knob, and the ring the knob wears while the arrow keys
// move it.
engine::Slider& VolumeSlider(const char* name, engine::GameObject& panel) {
    engine::GameObject& object = UiNode(name, panel);
    auto& slider = object.AddComponent<engine::Slider>();
    UiNode("Track", object);
    UiNode("Fill", object).AddComponent<engine::Image>().raycastTarget = false;
    slider.fill = FindWidgetComponent<engine::RectTransform>(object, "Fill");
    engine::GameObject& knob = UiNode("Knob", object);
    knob.AddComponent<engine::Image>();
    slider.knob = FindWidgetComponent<engine::RectTransform>(object, "Knob");
    engine::GameObject& ring = UiNode("FocusRing", knob);
    ring.AddComponent<engine::Image>().raycastTarget = false;
    // The ring starts hidden; the slider holds it as focusMark.
    ring.SetActive(false);
    slider.focusMark = engine::Handle<engine::GameObject>(&ring);
    return slider;
}

}  // namespace

engine::Text& PanelLabel(const char* name, engine::GameObject& parent) {
    auto& label = UiNode(name, parent).AddComponent<engine::Text>();
    label.raycastTarget = false;
    return label;
}

VolumeSliders& BuildVolumeSliders(engine::GameObject& panel) {
    auto& volumes = panel.AddComponent<VolumeSliders>();
    // The listeners keep this handle rather than a reference: CallOn looks it up at each event, so
    // an event that comes after the component is gone does nothing.
    const engine::Handle<VolumeSliders> handle(&volumes);
    volumes.txtMusicValue = HandleOf(PanelLabel("TxtMusicValue", panel));
    engine::Slider& music = VolumeSlider("SliderMusic", panel);
    volumes.txtEffectsValue = HandleOf(PanelLabel("TxtEffectsValue", panel));
    engine::Slider& effects = VolumeSlider("SliderEffects", panel);
    volumes.musicSlider = HandleOf(music);
    volumes.effectsSlider = HandleOf(effects);
    CallOn(music.onValueChanged, handle, &VolumeSliders::OnMusicChanged);
    CallOn(effects.onValueChanged, handle, &VolumeSliders::OnEffectsChanged);
    // Only the effects slider also reports the end of an edit; the music slider reports value
    // changes alone.
    CallOn(effects.onEndEdit, handle, &VolumeSliders::OnEffectsSettled);
    return volumes;
}

}  // namespace starhop
