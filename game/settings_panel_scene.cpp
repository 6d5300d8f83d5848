#include "game/settings_panel_scene.h"

#include "engine/ui_button.h"
#include "engine/ui_image.h"
#include "engine/ui_rect_transform.h"
#include "game/scene_nodes.h"
#include "game/volume_sliders_scene.h"

namespace starhop {

namespace {

engine::Button& PanelButton(const char* name, engine::GameObject& card) {
    engine::GameObject& object = UiNode(name, card);
    object.AddComponent<engine::Image>();
    return object.AddComponent<engine::Button>();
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
    engine::Button& quality = PanelButton("BtnQuality", card);
    CallOn(quality.onClick, handle, &SettingsPanel::btnQualityClick);
    // The captions tell the choice made, so the code writes them; the layout styles them.
    panel.txtQuality = HandleOf(PanelLabel("Caption", quality.gameObject()));
    engine::Button& frameRate = PanelButton("BtnFrameRate", card);
    panel.txtFrameRate = HandleOf(PanelLabel("Caption", frameRate.gameObject()));
    CallOn(frameRate.onClick, handle, &SettingsPanel::btnFrameRateClick);
    CallOn(PanelButton("BtnTiming", card).onClick, handle, &SettingsPanel::btnTimingClick);
    CallOn(PanelButton("BtnClose", card).onClick, handle, &SettingsPanel::Close);
    object.SetActive(false);
    return panel;
}

}  // namespace starhop
