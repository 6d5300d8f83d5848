#include "engine/ui_event.h"

#include <utility>

namespace engine {

void UIEvent::AddListener(std::function<void()> listener) {
    if (listener) listeners_.push_back(std::make_shared<const std::function<void()>>(std::move(listener)));
}

void UIEvent::RemoveAllListeners() { listeners_.clear(); }

void UIEvent::Invoke() {
    const auto snapshot = listeners_;
    for (const auto& listener : snapshot) (*listener)();
}

}  // namespace engine
