/*
 * Shows one of two sibling children, the star or the diamond, and retags the object to match. Both
 * change methods set the tag before calling ShowLook, so the tag changes even when the looks are
 * missing. Fly touches neither the tag nor the looks.
 */
#include "level/star_controller.h"

#include "engine/game_object.h"
#include "engine/log.h"
#include "engine/tween.h"
#include "level/map_item_kinds.h"

namespace starhop {

void StarController::changeDiamond() {
    gameObject().SetTag(std::string(kDiamondTag));
    ShowLook(true);
}

void StarController::changeStar() {
    gameObject().SetTag(std::string(TypeMapObjectItemTag(TypeMapObjectItem::Star)));
    ShowLook(false);
}

void StarController::Fly() {
    engine::Transform& t = transform();
    // The target is fixed from the height at the call: from y = 1.0 the star rises to 1.7.
    engine::Tweens::MoveY(t, t.position().y + 0.7f, 1.0f).SetEase(engine::Ease::OutCubic);
}

void StarController::ShowLook(bool diamond) {
    const engine::Transform* looks = transform().GetChild(0);
    engine::Transform* star = looks != nullptr ? looks->GetChild(0) : nullptr;
    engine::Transform* diamondLook = looks != nullptr ? looks->GetChild(1) : nullptr;
    if (star == nullptr || diamondLook == nullptr) {
        engine::LogWarning("StarController: '" + gameObject().name() + "' lacks its star and diamond looks");
        return;
    }
    star->gameObject().SetActive(!diamond);
    diamondLook->gameObject().SetActive(diamond);
}

}  // namespace starhop
