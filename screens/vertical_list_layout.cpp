/*
 * Recomputes the whole stack on each call from the children's current sizes, keeping nothing
 * between frames.
 */
#include "screens/vertical_list_layout.h"

#include "engine/game_object.h"
#include "engine/ui_rect_transform.h"

namespace starhop {

void VerticalListLayout::LateUpdate() {
    float top = paddingTop;
    for (engine::Transform* child : transform().Children()) {
        engine::GameObject& object = child->gameObject();
        auto* rect = object.GetComponent<engine::RectTransform>();
        // Skipped children add nothing to `top`, so those below close the gap.
        if (rect == nullptr || object.IsPendingDestroy() || !object.activeSelf()) continue;
        rect->anchorMin = {0.5F, 1};
        rect->anchorMax = {0.5F, 1};
        rect->pivot = {0.5F, 1};
        // Negated because y grows upwards: with padding 10, spacing 5 and a first child 40 high,
        // the children sit at -10 and -55.
        rect->SetAnchoredPosition({0, -top});
        top += rect->size().y + spacing;
    }
}

}  // namespace starhop
