#pragma once
// The small steps every scene builder repeats: interface objects with a layout rectangle, placed
// by pixels from the parent's centre or stretched over it, and components found by widget path.
#include <string_view>

#include "engine/game_object.h"
#include "engine/handle.h"
#include "engine/ui_layout.h"
#include "engine/ui_rect_transform.h"
#include "screens/timed_note.h"

namespace starhop {

// The object's layout rectangle (added when missing) centred on `at` with `size`.
engine::RectTransform& PlaceRect(engine::GameObject& object, engine::Vector2 at, engine::Vector2 size);
// The rectangle covers its parent exactly.
void StretchOverParent(engine::RectTransform& rect);

// A child object with a layout rectangle, left where the layout's defaults put it.
engine::GameObject& UiNode(const char* name, engine::GameObject& parent);
// A child object with a layout rectangle centred on `at` with `size`.
engine::GameObject& UiNode(const char* name, engine::GameObject& parent, engine::Vector2 at, engine::Vector2 size);

// A hidden note that shows for a few seconds: a pill with its `text` on a child "Caption".
TimedNote& BuildTimedNote(const char* name, engine::GameObject& parent, const char* text);

template <class T>
[[nodiscard]] engine::Handle<T> HandleOf(T& component) {
    return engine::Handle<T>(&component);
}

// The component T on the widget at `path` below `root`; empty when either is missing.
template <class T>
[[nodiscard]] engine::Handle<T> FindWidgetComponent(engine::GameObject& root, std::string_view path) {
    engine::GameObject* found = engine::FindWidget(root, path);
    return engine::Handle<T>(found != nullptr ? found->GetComponent<T>() : nullptr);
}

}  // namespace starhop
