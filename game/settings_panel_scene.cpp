#include "game/settings_panel_scene.h"

#include "engine/ui_button.h"
#include "engine/ui_image.h"
#include "engine/ui_rect_transform.h"
#include "game/scene_nodes.h"
#include "game/volume_sliders_scene.h"

namespace starhop {

namespace {

engine::Button& PanelButton(const char* name, const char* caption, engine::GameObject& card, engine::Vector2 at,
                            engine::Text** label = nullptr) {
    engine::GameObject& object = UiNode(name, card, at, {560, 120});
    object.AddComponent<engine::Image>();
    engine::Text& text = PanelLabel("Caption", object, {0, 0}, caption);
    if (label != nullptr) *label = &text;
    return object.AddComponent<engine::Button>();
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
    PanelLabel("Title", card, {0, 440}, "SETTINGS");
    panel.volumes = HandleOf(BuildVolumeSliders(card, 280));
    engine::Text* qualityCaption = nullptr;
    CallOn(PanelButton("BtnQuality", "QUALITY: AUTO", card, {0, -100}, &qualityCaption).onClick, handle,
           &SettingsPanel::btnQualityClick);
    panel.txtQuality = HandleOf(*qualityCaption);
    PanelLabel("FrameRateLabel", card, {-200, -180}, "FRAME RATE");
    engine::Text* frameRateCaption = nullptr;
    CallOn(PanelButton("BtnFrameRate", "OFF", card, {0, -180}, &frameRateCaption).onClick, handle,
           &SettingsPanel::btnFrameRateClick);
    panel.txtFrameRate = HandleOf(*frameRateCaption);
    panel.txtOffsets = HandleOf(PanelLabel("TxtOffsets", card, {0, -220}, ""));
    CallOn(PanelButton("BtnTiming", "AUDIO TIMING", card, {0, -260}).onClick, handle, &SettingsPanel::btnTimingClick);
    engine::Text* capCaption = nullptr;
    engine::Text* vsyncCaption = nullptr;
    CallOn(PanelButton("BtnFrameCap", "CAP", card, {-150, -400}, &capCaption).onClick, handle,
           &SettingsPanel::btnFrameCapClick);
    CallOn(PanelButton("BtnVSync", "VSYNC", card, {150, -400}, &vsyncCaption).onClick, handle,
           &SettingsPanel::btnVSyncClick);
    panel.txtFrameCap = HandleOf(*capCaption);
    panel.txtVSync = HandleOf(*vsyncCaption);
    CallOn(PanelButton("BtnPrivacy", "PRIVACY", card, {0, -470}).onClick, handle, &SettingsPanel::btnPrivacyClick);
    CallOn(PanelButton("BtnClose", "CLOSE", card, {0, -540}).onClick, handle, &SettingsPanel::Close);
    object.SetActive(false);
    return panel;
}

}  // namespace starhop
