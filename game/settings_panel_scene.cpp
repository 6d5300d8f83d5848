#include "game/settings_panel_scene.h"

#include "engine/ui_button.h"
#include "engine/ui_image.h"
#include "engine/ui_rect_transform.h"
#include "game/scene_nodes.h"
#include "game/volume_sliders_scene.h"

namespace starhop {

namespace {

engine::Button& PanelButton(const char* name, const char* caption, engine::GameObject& card, float y) {
    engine::GameObject& object = UiNode(name, card, {0, y}, {560, 120});
    object.AddComponent<engine::Image>();
    PanelLabel("Caption", object, {0, 0}, caption);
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
    engine::Button& quality = PanelButton("BtnQuality", "QUALITY: AUTO", card, -100);
    CallOn(quality.onClick, handle, &SettingsPanel::btnQualityClick);
    panel.txtQuality = HandleOf(*quality.transform().GetChild(0)->gameObject().GetComponent<engine::Text>());
    PanelLabel("FrameRateLabel", card, {-200, -180}, "FRAME RATE");
    engine::Button& frameRate = PanelButton("BtnFrameRate", "OFF", card, -180);
    panel.txtFrameRate = FindWidgetComponent<engine::Text>(frameRate.gameObject(), "Caption");
    CallOn(frameRate.onClick, handle, &SettingsPanel::btnFrameRateClick);
    CallOn(PanelButton("BtnTiming", "AUDIO TIMING", card, -260).onClick, handle, &SettingsPanel::btnTimingClick);
    CallOn(PanelButton("BtnClose", "CLOSE", card, -420).onClick, handle, &SettingsPanel::Close);
    object.SetActive(false);
    return panel;
}

}  // namespace starhop
