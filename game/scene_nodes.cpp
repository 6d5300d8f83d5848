/*
 * Gives scene builders interface objects that come with a layout rectangle. The sized UiNode
 * relies on PlaceRect to add the rectangle, while the plain one adds it untouched.
 */
#include "game/scene_nodes.h"

namespace starhop {

engine::RectTransform& PlaceRect(engine::GameObject& object, engine::Vector2 at, engine::Vector2 size) {
    auto* rect = object.GetComponent<engine::RectTransform>();
    if (rect == nullptr) rect = &object.AddComponent<engine::RectTransform>();
    rect->SetAnchoredPosition(at);
    rect->sizeDelta = size;
    return *rect;
}

void StretchOverParent(engine::RectTransform& rect) {
    // With anchors on opposite corners, sizeDelta is added to the parent's size, so zero makes the
    // two equal.
    rect.anchorMin = {0, 0};
    rect.anchorMax = {1, 1};
    rect.sizeDelta = {0, 0};
}

engine::GameObject& UiNode(const char* name, engine::GameObject& parent) {
    engine::GameObject& object = engine::GameObject::Create(name, &parent.transform());
    object.AddComponent<engine::RectTransform>();
    return object;
}

engine::GameObject& UiNode(const char* name, engine::GameObject& parent, engine::Vector2 at, engine::Vector2 size) {
    engine::GameObject& object = engine::GameObject::Create(name, &parent.transform());
    PlaceRect(object, at, size);
    return object;
}

}  // namespace starhop
