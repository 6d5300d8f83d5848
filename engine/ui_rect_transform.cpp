/*
 * Works out where a widget lies on the screen by recursing up to the nearest ancestor with a
 * RectTransform and applying anchors, pivot and scale on the way back down. ScreenRect, size and
 * lossyScale each run that calculation afresh through Place, so a moved parent shows at once but
 * each call costs a walk up the tree.
 */
#include "engine/ui_rect_transform.h"

#include <cmath>

#include "engine/game_object.h"
#include "engine/input.h"
#include "engine/ui_canvas_scaler.h"
#include "engine/ui_event_system.h"

namespace engine {

Vector2 RectTransform::anchoredPosition() const {
    const Vector3 p = transform().localPosition();
    return {p.x, p.y};
}

void RectTransform::SetAnchoredPosition(Vector2 position) {
    const Vector3 p = transform().localPosition();
    transform().SetLocalPosition({position.x, position.y, p.z});
}

RectTransform::Placement RectTransform::Place() const {
    Placement parent{Rect{0, 0, static_cast<float>(Screen::width()), static_cast<float>(Screen::height())},
                     Vector2{1, 1}};
    bool hasParent = false;
    // Ancestors without a RectTransform are skipped, so their position and scale have no effect on
    // the rectangle.
    for (Transform* up = transform().parent(); up != nullptr; up = up->parent()) {
        if (const auto* rect = up->gameObject().GetComponent<RectTransform>()) {
            parent = rect->Place();
            hasParent = true;
            break;
        }
    }
    if (!hasParent) {
        if (const auto* scaler = gameObject().GetComponent<CanvasScaler>(); scaler != nullptr && scaler->enabled()) {
            // The canvas itself spans the screen; what lies below it counts in reference units.
            const float factor = scaler->ScaleFactor();
            return {parent.rect, Vector2{factor, factor}};
        }
    }
    const Rect& area = parent.rect;
    const Vector2 ownScale{transform().localScale().x, transform().localScale().y};
    const Vector2 inherited = parent.scale;
    // The parent's area is already in pixels, while position and sizeDelta are in units and need
    // the inherited scale. In an 800 x 600 parent at scale 2, a centred 100 x 100 widget at (10,
    // 0) has its pivot at (420, 300) and covers 200 x 200 pixels from (320, 200).
    const float anchorLeft = area.x + area.width * anchorMin.x;
    const float anchorBottom = area.y + area.height * anchorMin.y;
    const float anchorWidth = area.width * (anchorMax.x - anchorMin.x);
    const float anchorHeight = area.height * (anchorMax.y - anchorMin.y);
    const Vector2 position = anchoredPosition();
    const float pivotX = anchorLeft + anchorWidth * pivot.x + position.x * inherited.x;
    const float pivotY = anchorBottom + anchorHeight * pivot.y + position.y * inherited.y;
    const float width = (anchorWidth + sizeDelta.x * inherited.x) * ownScale.x;
    const float height = (anchorHeight + sizeDelta.y * inherited.y) * ownScale.y;
    Rect rect{pivotX - width * pivot.x, pivotY - height * pivot.y, width, height};
    // A mirrored axis keeps a positive extent.
    if (rect.width < 0) {
        rect.x += rect.width;
        rect.width = -rect.width;
    }
    if (rect.height < 0) {
        rect.y += rect.height;
        rect.height = -rect.height;
    }
    // The scale keeps its sign even though the rectangle was made positive, so users of it that
    // need a length take the absolute value.
    return {rect, Vector2{inherited.x * ownScale.x, inherited.y * ownScale.y}};
}

Rect RectTransform::ScreenRect() const { return Place().rect; }

Vector2 RectTransform::size() const {
    const Placement placement = Place();
    const Vector2 scale = placement.scale;
    return {scale.x != 0 ? placement.rect.width / std::abs(scale.x) : 0,
            scale.y != 0 ? placement.rect.height / std::abs(scale.y) : 0};
}

void RectTransform::Awake() { EventSystem::EnsureInstalled(); }

}  // namespace engine
