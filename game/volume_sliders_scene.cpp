/*
 * Builds the music and effects volume rows on a panel and ties them to a VolumeSliders component.
 * Each row has a name label and a value label side by side with a slider below them. The component
 * first gets handles to the widgets, then its methods are bound to the sliders' events.
 */
#include "game/volume_sliders_scene.h"

#include "engine/ui_image.h"
#include "engine/ui_rect_transform.h"
#include "game/scene_nodes.h"

namespace starhop {

namespace {

// A volume slider with its track, fill and knob, and the ring the knob wears while the arrow keys
// move it.
engine::Slider& VolumeSlider(const char* name, engine::GameObject& panel, float y) {
    engine::GameObject& object = UiNode(name, panel, {0, y}, {720, 100});
    auto& slider = object.AddComponent<engine::Slider>();
    StretchOverParent(*UiNode("Track", object).GetComponent<engine::RectTransform>());
    engine::GameObject& fill = UiNode("Fill", object, {0, 0}, {0, 24});
    // The fill lies over the slider but takes no presses itself; the same goes for the focus ring.
    fill.AddComponent<engine::Image>().raycastTarget = false;
    // The lookup goes by name inside this slider, so the node has to be created first and the two
    // names must agree.
    slider.fill = FindWidgetComponent<engine::RectTransform>(object, "Fill");
    engine::GameObject& knob = UiNode("Knob", object, {0, 0}, {72, 72});
    knob.AddComponent<engine::Image>();
    slider.knob = FindWidgetComponent<engine::RectTransform>(object, "Knob");
    engine::GameObject& ring = UiNode("FocusRing", knob, {0, 0}, {100, 100});
    ring.AddComponent<engine::Image>().raycastTarget = false;
    ring.SetActive(false);
    slider.focusMark = engine::Handle<engine::GameObject>(&ring);
    return slider;
}

}  // namespace

engine::Text& PanelLabel(const char* name, engine::GameObject& parent, engine::Vector2 at, const char* text) {
    auto& label = UiNode(name, parent, at, {360, 80}).AddComponent<engine::Text>();
    label.text = text;
    label.raycastTarget = false;
    return label;
}

VolumeSliders& BuildVolumeSliders(engine::GameObject& panel, float top) {
    auto& volumes = panel.AddComponent<VolumeSliders>();
    // The listeners keep this handle rather than a pointer, so an event that comes after the
    // component is gone does nothing.
    const engine::Handle<VolumeSliders> handle(&volumes);
    // Each slider sits 100 below its labels and the rows are 240 apart: with top at 300, the
    // labels are at 300 and 60, the sliders at 200 and -40.
    PanelLabel("MusicLabel", panel, {-180, top}, "MUSIC");
    volumes.txtMusicValue = HandleOf(PanelLabel("TxtMusicValue", panel, {180, top}, ""));
    engine::Slider& music = VolumeSlider("SliderMusic", panel, top - 100);
    PanelLabel("EffectsLabel", panel, {-180, top - 240}, "EFFECTS");
    volumes.txtEffectsValue = HandleOf(PanelLabel("TxtEffectsValue", panel, {180, top - 240}, ""));
    engine::Slider& effects = VolumeSlider("SliderEffects", panel, top - 340);
    volumes.musicSlider = HandleOf(music);
    volumes.effectsSlider = HandleOf(effects);
    CallOn(music.onValueChanged, handle, &VolumeSliders::OnMusicChanged);
    CallOn(effects.onValueChanged, handle, &VolumeSliders::OnEffectsChanged);
    // The effects row also reacts when an edit ends, which has no counterpart in the music row.
    CallOn(effects.onEndEdit, handle, &VolumeSliders::OnEffectsSettled);
    return volumes;
}

}  // namespace starhop
