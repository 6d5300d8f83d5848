/*
 * Builds the interface nodes that scene builders share: each is a child object with a
 * RectTransform, given a position and size or left for a layout to place. PlaceRect does the
 * placing for the second UiNode, and BuildTimedNote stacks plain UiNodes into a hidden note.
 */
#include "game/scene_nodes.h"

#include "engine/ui_image.h"
#include "engine/ui_text.h"

namespace starhop {

engine::RectTransform& PlaceRect(engine::GameObject& object, engine::Vector2 at, engine::Vector2 size) {
    // An existing rectangle is reused, so an object can be placed again without gaining a second
    // one.
    auto* rect = object.GetComponent<engine::RectTransform>();
    if (rect == nullptr) rect = &object.AddComponent<engine::RectTransform>();
    rect->SetAnchoredPosition(at);
    rect->sizeDelta = size;
    return *rect;
}

void StretchOverParent(engine::RectTransform& rect) {
    // With the anchors in opposite corners sizeDelta is added to the parent's size, so zero gives
    // exactly that size.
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

TimedNote& BuildTimedNote(const char* name, engine::GameObject& parent, const char* text) {
    engine::GameObject& note = UiNode(name, parent);
    note.AddComponent<engine::Image>().raycastTarget = false;
    auto& caption = UiNode("Caption", note).AddComponent<engine::Text>();
    caption.text = text;
    caption.raycastTarget = false;
    auto& timed = note.AddComponent<TimedNote>();
    note.SetActive(false);
    return timed;
}

}  // namespace starhop
