#include "game/settings_panel_scene.h"

#include "engine/ui_button.h"
#include "engine/ui_image.h"
#include "engine/ui_rect_transform.h"
#include "engine/ui_text.h"
#include "game/scene_nodes.h"

namespace starhop {

namespace {

engine::Text& Label(const char* name, engine::GameObject& parent, engine::Vector2 at, const char* text) {
    auto& label = UiNode(name, parent, at, {360, 80}).AddComponent<engine::Text>();
    label.text = text;
    label.raycastTarget = false;
    return label;
}

// A volume row: the slider with its track, fill and knob, and the ring the knob wears while the
// arrow keys move it.
engine::Slider& VolumeSlider(const char* name, engine::GameObject& card, float y) {
    engine::GameObject& object = UiNode(name, card, {0, y}, {720, 100});
    auto& slider = object.AddComponent<engine::Slider>();
    StretchOverParent(*UiNode("Track", object).GetComponent<engine::RectTransform>());
    engine::GameObject& fill = UiNode("Fill", object, {0, 0}, {0, 24});
    fill.AddComponent<engine::Image>().raycastTarget = false;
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

engine::Button& PanelButton(const char* name, const char* caption, engine::GameObject& card, float y) {
    engine::GameObject& object = UiNode(name, card, {0, y}, {560, 120});
    object.AddComponent<engine::Image>();
    Label("Caption", object, {0, 0}, caption);
    return object.AddComponent<engine::Button>();
}

template <class Action>
void OnPanel(engine::UIEvent& event, const engine::Handle<SettingsPanel>& panel, Action action) {
    event.AddListener([panel, action] {
        if (SettingsPanel* shown = panel.Get()) (shown->*action)();
    });
}

}  // namespace

SettingsPanel& BuildSettingsPanel(engine::GameObject& canvas) {
    engine::GameObject& object = UiNode("PanelSettings", canvas);
    StretchOverParent(*object.GetComponent<engine::RectTransform>());
    object.AddComponent<engine::Image>();
    auto& panel = object.AddComponent<SettingsPanel>();
    const engine::Handle<SettingsPanel> handle(&panel);

    engine::GameObject& card = UiNode("Card", object, {0, 0}, {900, 1100});
    card.AddComponent<engine::Image>();
    Label("Title", card, {0, 440}, "SETTINGS");
    Label("MusicLabel", card, {-180, 280}, "MUSIC");
    panel.txtMusicValue = engine::Handle<engine::Text>(&Label("TxtMusicValue", card, {180, 280}, ""));
    engine::Slider& music = VolumeSlider("SliderMusic", card, 180);
    Label("EffectsLabel", card, {-180, 40}, "EFFECTS");
    panel.txtEffectsValue = engine::Handle<engine::Text>(&Label("TxtEffectsValue", card, {180, 40}, ""));
    engine::Slider& effects = VolumeSlider("SliderEffects", card, -60);
    panel.musicSlider = engine::Handle<engine::Slider>(&music);
    panel.effectsSlider = engine::Handle<engine::Slider>(&effects);
    OnPanel(music.onValueChanged, handle, &SettingsPanel::OnMusicChanged);
    OnPanel(effects.onValueChanged, handle, &SettingsPanel::OnEffectsChanged);
    OnPanel(effects.onEndEdit, handle, &SettingsPanel::OnEffectsSettled);
    OnPanel(PanelButton("BtnTiming", "AUDIO TIMING", card, -260).onClick, handle, &SettingsPanel::btnTimingClick);
    OnPanel(PanelButton("BtnClose", "CLOSE", card, -420).onClick, handle, &SettingsPanel::Close);
    object.SetActive(false);
    return panel;
}

}  // namespace starhop
