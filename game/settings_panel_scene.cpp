/*
 * Builds the settings panel's widgets and wires each button to a method of its panel component;
 * places, looks and fixed captions are left to the layout. BuildSettingsPanel makes the card with
 * its sliders, buttons and labels, then hangs the comfort panel on the same root. Both panels are
 * returned hidden, holding handles to the captions that the code rewrites.
 */
#include "game/settings_panel_scene.h"

#include "engine/ui_button.h"
#include "engine/ui_image.h"
#include "engine/ui_rect_transform.h"
#include "game/scene_nodes.h"
#include "game/volume_sliders_scene.h"

namespace starhop {

namespace {

// A button with its caption on a child; the layout places both, and words the caption unless
// the code writes it (`label`).
engine::Button& PanelButton(const char* name, engine::GameObject& card, engine::Text** label = nullptr) {
    engine::GameObject& object = UiNode(name, card);
    object.AddComponent<engine::Image>();
    engine::Text& text = PanelLabel("Caption", object);
    // Each button gets a caption; `label` only hands it back to callers that need to write to it
    // later.
    if (label != nullptr) *label = &text;
    return object.AddComponent<engine::Button>();
}

// Over the settings card, with a scrim of its own.
ComfortPanel& BuildComfortPanel(engine::GameObject& settings) {
    engine::GameObject& object = UiNode("PanelComfort", settings);
    object.AddComponent<engine::Image>();
    auto& panel = object.AddComponent<ComfortPanel>();
    const engine::Handle<ComfortPanel> handle(&panel);
    engine::GameObject& card = UiNode("Card", object);
    card.AddComponent<engine::Image>();
    engine::Text* motion = nullptr;
    // PanelButton fills `motion` while this statement runs, so the handle can be taken only in the
    // next one.
    CallOn(PanelButton("BtnReducedMotion", card, &motion).onClick, handle, &ComfortPanel::btnReducedMotionClick);
    panel.txtReducedMotion = HandleOf(*motion);
    engine::Text* haptics = nullptr;
    CallOn(PanelButton("BtnHaptics", card, &haptics).onClick, handle, &ComfortPanel::btnHapticsClick);
    panel.txtHaptics = HandleOf(*haptics);
    CallOn(PanelButton("BtnClose", card).onClick, handle, &ComfortPanel::Close);
    object.SetActive(false);
    return panel;
}

}  // namespace

SettingsPanel& BuildSettingsPanel(engine::GameObject& canvas) {
    engine::GameObject& object = UiNode("PanelSettings", canvas);
    object.AddComponent<engine::Image>();
    auto& panel = object.AddComponent<SettingsPanel>();
    const engine::Handle<SettingsPanel> handle(&panel);

    engine::GameObject& card = UiNode("Card", object);
    card.AddComponent<engine::Image>();
    panel.volumes = HandleOf(BuildVolumeSliders(card));
    // The captions that tell a choice made are written by the code.
    engine::Text* qualityCaption = nullptr;
    CallOn(PanelButton("BtnQuality", card, &qualityCaption).onClick, handle, &SettingsPanel::btnQualityClick);
    panel.txtQuality = HandleOf(*qualityCaption);
    engine::Text* frameRateCaption = nullptr;
    CallOn(PanelButton("BtnFrameRate", card, &frameRateCaption).onClick, handle, &SettingsPanel::btnFrameRateClick);
    panel.txtFrameRate = HandleOf(*frameRateCaption);
    // A plain label without a button, so it has no click to wire; the handle gives the panel
    // access to its text.
    panel.txtOffsets = HandleOf(PanelLabel("TxtOffsets", card));
    CallOn(PanelButton("BtnTiming", card).onClick, handle, &SettingsPanel::btnTimingClick);
    engine::Text* capCaption = nullptr;
    engine::Text* vsyncCaption = nullptr;
    // These two calls fill both caption pointers, so the handles are taken after them.
    CallOn(PanelButton("BtnFrameCap", card, &capCaption).onClick, handle, &SettingsPanel::btnFrameCapClick);
    CallOn(PanelButton("BtnVSync", card, &vsyncCaption).onClick, handle, &SettingsPanel::btnVSyncClick);
    panel.txtFrameCap = HandleOf(*capCaption);
    panel.txtVSync = HandleOf(*vsyncCaption);
    CallOn(PanelButton("BtnComfort", card).onClick, handle, &SettingsPanel::btnComfortClick);
    CallOn(PanelButton("BtnPrivacy", card).onClick, handle, &SettingsPanel::btnPrivacyClick);
    CallOn(PanelButton("BtnClose", card).onClick, handle, &SettingsPanel::Close);
    // Hung on the panel's root after the card, not inside it, so that it covers the card and is
    // hidden along with the settings.
    panel.comfort = HandleOf(BuildComfortPanel(object));
    object.SetActive(false);
    return panel;
}

}  // namespace starhop
