/*
 * Builds the consent panel under a given parent and connects its buttons to a ConsentPanel. Only
 * the root node is made in code; the layout is applied to it first, because the switches, captions
 * and buttons are then looked up by their paths under it. The panel is returned hidden.
 */
#include "game/consent_panel_scene.h"

#include "engine/ui_button.h"
#include "engine/ui_layout.h"
#include "engine/ui_rect_transform.h"
#include "game/scene_nodes.h"
#include "game/screen_layouts.h"
#include "game/volume_sliders_scene.h"

namespace starhop {

namespace {
void Bind(engine::GameObject& root, const char* path, const engine::Handle<ConsentPanel>& panel,
          void (ConsentPanel::*action)()) {
    // A path without a button is passed over silently, so renaming a node in the layout leaves
    // that action unbound with no error.
    if (engine::Button* button = FindWidgetComponent<engine::Button>(root, path).Get()) {
        CallOn(button->onClick, panel, action);
    }
}
}  // namespace

ConsentPanel& BuildConsentPanel(engine::GameObject& parent, std::string policyURL) {
    engine::GameObject& object = UiNode("PanelConsent", parent);
    StretchOverParent(*object.GetComponent<engine::RectTransform>());
    ApplyScreenLayout(object, kConsentLayoutAsset);
    auto& panel = object.AddComponent<ConsentPanel>();
    panel.policyURL = std::move(policyURL);
    const engine::Handle<ConsentPanel> handle(&panel);
    // The same Switch node is used twice: its image is kept here for the panel, and its button is
    // bound below.
    panel.analyticsSwitch = FindWidgetComponent<engine::Image>(object, "Card/RowAnalytics/Switch");
    panel.analyticsCaption = FindWidgetComponent<engine::Text>(object, "Card/RowAnalytics/Switch/Caption");
    panel.adsSwitch = FindWidgetComponent<engine::Image>(object, "Card/RowAds/Switch");
    panel.adsCaption = FindWidgetComponent<engine::Text>(object, "Card/RowAds/Switch/Caption");
    Bind(object, "Card/RowAnalytics/Switch", handle, &ConsentPanel::btnAnalyticsClick);
    Bind(object, "Card/RowAds/Switch", handle, &ConsentPanel::btnAdsClick);
    Bind(object, "Card/BtnAcceptAll", handle, &ConsentPanel::btnAcceptAllClick);
    Bind(object, "Card/BtnRejectAll", handle, &ConsentPanel::btnRejectAllClick);
    Bind(object, "Card/BtnSave", handle, &ConsentPanel::btnSaveClick);
    Bind(object, "Card/BtnPolicy", handle, &ConsentPanel::btnPolicyClick);
    // Hidden last, once the lookups and bindings are done; whoever shows the panel has to activate
    // its node.
    object.SetActive(false);
    return panel;
}

}  // namespace starhop
