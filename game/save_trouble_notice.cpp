#include "game/save_trouble_notice.h"

#include "engine/game_object.h"
#include "engine/log.h"
#include "engine/player_prefs.h"
#include "engine/ui_image.h"
#include "engine/ui_text.h"
#include "game/scene_nodes.h"

namespace starhop {

void SaveTroubleNotice::Update() {
    // One atomic read a frame; the note is built once, when saving first fails.
    if (told_ || !engine::PlayerPrefs::Store().HasUnsavedChanges()) return;
    told_ = true;
    Show();
}

void SaveTroubleNotice::Show() {
    engine::LogWarning(std::string("Shown to the player: ") + kTitle);
    engine::World::BuildScope scope;
    // Made now, last of the roots, so it lies over the open screen; it goes with that screen.
    engine::GameObject& root = engine::GameObject::Create("SaveTroubleNotice");
    StretchOverParent(root.AddComponent<engine::RectTransform>());
    engine::GameObject& band = UiNode("Band", root, {0, 0}, {1000, 300});
    auto& bandRect = *band.GetComponent<engine::RectTransform>();
    bandRect.anchorMin = {0.5F, 1};
    bandRect.anchorMax = {0.5F, 1};
    bandRect.pivot = {0.5F, 1};
    bandRect.SetAnchoredPosition({0, -40});
    auto& background = band.AddComponent<engine::Image>();
    background.color = {0.55F, 0.08F, 0.1F, 0.92F};
    background.raycastTarget = false;
    auto& title = UiNode("Title", band, {0, 90}, {940, 80}).AddComponent<engine::Text>();
    title.text = kTitle;
    title.fontSize = 52;
    title.raycastTarget = false;
    auto& detail = UiNode("Detail", band, {0, -40}, {940, 170}).AddComponent<engine::Text>();
    detail.text = kDetail;
    detail.fontSize = 38;
    detail.raycastTarget = false;
    engine::World::RequestDestroy(root, kShownSeconds);
}

}  // namespace starhop
