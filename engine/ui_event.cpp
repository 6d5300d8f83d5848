/*
 * Keeps the listeners in a shared list that is replaced, not changed, when one is added.
 */
#include "engine/ui_event.h"

#include <utility>

namespace engine {

void UIEvent::AddListener(std::function<void()> listener) {
    if (!listener) return;
    auto list = listeners_ ? std::make_shared<List>(*listeners_) : std::make_shared<List>();
    list->push_back(std::move(listener));
    listeners_ = std::move(list);
}

void UIEvent::RemoveAllListeners() { listeners_.reset(); }

void UIEvent::Invoke() const {
    // Holding the list keeps it alive and unchanged while listeners add or remove others.
    const std::shared_ptr<const List> list = listeners_;
    if (!list) return;
    for (const auto& listener : *list) listener();
}

}  // namespace engine
