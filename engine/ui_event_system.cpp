#include "engine/ui_event_system.h"

#include "engine/frame_loop.h"
#include "engine/game_object.h"
#include "engine/ui_button.h"
#include "engine/ui_graphic.h"
#include "engine/ui_rect_transform.h"

namespace engine {

namespace {

bool IsRaycastTarget(const GameObject& object) {
    bool target = false;
    for (const auto& component : object.Components()) {
        if (component->IsPendingDestroy() || !component->enabled()) continue;
        if (const auto* graphic = dynamic_cast<const Graphic*>(component.get())) target = target || graphic->raycastTarget;
        if (dynamic_cast<const Button*>(component.get()) != nullptr) target = true;
    }
    return target;
}

}  // namespace

void EventSystem::EnsureInstalled() {
    if (FrameLoop::HasSystem(system_)) return;
    system_ = FrameLoop::AddSystem(FramePhase::Input, [] { Process(Input::CurrentFrame()); });
}

GameObject* EventSystem::RaycastTop(Vector2 screenPosition) {
    const auto& objects = World::Objects();
    for (auto it = objects.rbegin(); it != objects.rend(); ++it) {
        GameObject& object = **it;
        if (!object.activeInHierarchy() || object.IsPendingDestroy()) continue;
        const auto* rect = object.GetComponent<RectTransform>();
        if (rect == nullptr || !IsRaycastTarget(object)) continue;
        if (rect->ScreenRect().Contains(screenPosition)) return &object;
    }
    return nullptr;
}

GameObject* EventSystem::Receiver(GameObject* hit) {
    for (Transform* up = hit != nullptr ? &hit->transform() : nullptr; up != nullptr; up = up->parent()) {
        if (up->gameObject().GetComponent<Button>() != nullptr) return &up->gameObject();
    }
    return hit;
}

void EventSystem::Send(GameObject& receiver, bool down, const PointerEventData& event) {
    const Handle<GameObject> alive(receiver);
    // By index: a handler may add components to its object.
    for (std::size_t i = 0; alive && i < receiver.Components().size(); ++i) {
        Component& component = *receiver.Components()[i];
        if (component.IsPendingDestroy() || !component.isActiveAndEnabled()) continue;
        if (down) {
            component.OnPointerDown(event);
        } else {
            component.OnPointerUp(event);
        }
    }
}

void EventSystem::Process(const InputFrame& frame) {
    const PointerEventData event{frame.pointerPosition, 0};
    if (frame.pointerDown) {
        pressed_ = Receiver(RaycastTop(frame.pointerPosition));
        if (GameObject* receiver = pressed_.Get()) Send(*receiver, true, event);
    }
    if (frame.pointerUp) {
        GameObject* pressed = pressed_.Get();
        pressed_.Reset();
        if (pressed == nullptr || !pressed->activeInHierarchy()) return;
        Send(*pressed, false, event);
        if (Receiver(RaycastTop(frame.pointerPosition)) != pressed) return;
        if (auto* button = pressed->GetComponent<Button>()) button->Click();
    }
}

}  // namespace engine
