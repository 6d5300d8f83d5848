/*
 * Turns one frame's input into handler calls on user-interface objects. Process hit-tests the
 * pointer, climbs from the hit to a receiver, and keeps that receiver, the scroll view around it
 * and the drag state in statics until release. The kept objects are handles, since they may be
 * destroyed between frames. Press, movement, release, wheel and keys run in that order, so a press
 * and release within one frame can still click.
 */
#include "engine/ui_event_system.h"

#include <algorithm>
#include <cmath>

#include "engine/frame_loop.h"
#include "engine/game_object.h"
#include "engine/ui_button.h"
#include "engine/ui_focus.h"
#include "engine/ui_graphic.h"
#include "engine/ui_rect_transform.h"
#include "engine/ui_scroll_rect.h"
#include "engine/ui_slider.h"

namespace engine {

namespace {

// A Button or Slider counts without a look at its interactable flag, so one that is switched off
// still blocks what lies behind it.
bool IsRaycastTarget(const GameObject& object) {
    bool target = false;
    for (const auto& component : object.Components()) {
        if (component->IsPendingDestroy() || !component->enabled()) continue;
        if (const auto* graphic = ComponentCast<const Graphic>(component.get()))
            target = target || graphic->raycastTarget;
        if (ComponentCast<const Button>(component.get()) != nullptr) target = true;
        if (ComponentCast<const ScrollRect>(component.get()) != nullptr) target = true;
        if (ComponentCast<const Slider>(component.get()) != nullptr) target = true;
    }
    return target;
}

// Top-most hit within `object`'s tree: children before the object, later siblings first.
GameObject* RaycastIn(GameObject& object, Vector2 point) {
    // Checking the object's own flag is enough: the walk comes down from the root, so an inactive
    // ancestor has already ended it.
    if (!object.activeSelf() || object.IsPendingDestroy()) return nullptr;
    const auto* rect = object.GetComponent<RectTransform>();
    const auto* scroll = object.GetComponent<ScrollRect>();
    const bool clipped =
        scroll != nullptr && scroll->enabled() && rect != nullptr && !rect->ScreenRect().Contains(point);
    if (!clipped) {
        const auto& children = object.transform().Children();
        for (auto it = children.rbegin(); it != children.rend(); ++it) {
            if (GameObject* hit = RaycastIn((*it)->gameObject(), point)) return hit;
        }
    }
    if (rect != nullptr && IsRaycastTarget(object) && rect->ScreenRect().Contains(point)) return &object;
    return nullptr;
}

ScrollRect* ScrollRectAbove(GameObject* hit) {
    // Starts at the hit itself, so a press on a view's bare background finds that view; of nested
    // views the innermost enabled one wins.
    for (Transform* up = hit != nullptr ? &hit->transform() : nullptr; up != nullptr; up = up->parent()) {
        if (auto* scroll = up->gameObject().GetComponent<ScrollRect>(); scroll != nullptr && scroll->enabled())
            return scroll;
    }
    return nullptr;
}

}  // namespace

void EventSystem::EnsureInstalled() {
    // When the loop no longer knows the stored system, the press, drag and focus left from before
    // are dropped along with registering anew.
    if (FrameLoop::HasSystem(system_)) return;
    system_ = FrameLoop::AddSystem(FramePhase::Input, [] { Process(Input::CurrentFrame()); });
    pressed_.Reset();
    pressedThisFrame_.Reset();
    dragTarget_.Reset();
    dragging_ = false;
    keyPressUsed_ = false;
    UiFocus::Clear();
    UiFocus::spacePresses = true;
}

float EventSystem::DragThreshold() {
    // On a 1080 x 1920 screen this is 0.012 * 1080 = 12.96 pixels; the floor of 8 applies when the
    // shorter side is under about 667.
    return std::max(8.0F, 0.012F * static_cast<float>(std::min(Screen::width(), Screen::height())));
}

GameObject* EventSystem::RaycastTop(Vector2 screenPosition) {
    const auto& objects = World::Objects();
    for (auto it = objects.rbegin(); it != objects.rend(); ++it) {
        GameObject& object = **it;
        // Children are reached only through their root; testing them here would bypass a parent's
        // inactive state or scroll clipping.
        if (object.transform().parent() != nullptr) continue;
        if (GameObject* hit = RaycastIn(object, screenPosition)) return hit;
    }
    return nullptr;
}

GameObject* EventSystem::Receiver(GameObject* hit) {
    for (Transform* up = hit != nullptr ? &hit->transform() : nullptr; up != nullptr; up = up->parent()) {
        const GameObject& object = up->gameObject();
        if (object.GetComponent<Button>() != nullptr || object.GetComponent<Slider>() != nullptr)
            return &up->gameObject();
    }
    return hit;
}

void EventSystem::Send(GameObject& receiver, bool down, const PointerEventData& event) {
    // The handle ends the loop once a handler has destroyed the receiver.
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
    pressedThisFrame_.Reset();
    if (frame.pointerDown) {
        GameObject* hit = RaycastTop(frame.pointerPosition);
        pressed_ = Receiver(hit);
        pressedThisFrame_ = pressed_;
        dragTarget_ = ScrollRectAbove(hit);
        dragging_ = false;
        pressPosition_ = frame.pointerPosition;
        if (GameObject* receiver = pressed_.Get()) Send(*receiver, true, event);
        UiFocus::OnPointerPress(pressed_.Get());
    }
    // The release frame is included, so a quick flick that passes the threshold only on its last
    // frame is a drag, not a click.
    if (frame.pointerHeld || frame.pointerUp) {
        if (ScrollRect* scroll = dragTarget_.Get()) {
            const Vector2 moved{frame.pointerPosition.x - pressPosition_.x, frame.pointerPosition.y - pressPosition_.y};
            if (!dragging_ && moved.Magnitude() > DragThreshold()) {
                dragging_ = true;
                // The drag begins at the press position and OnDrag follows in the same frame, so
                // the view is given the whole movement, threshold included.
                scroll->OnBeginDrag(pressPosition_);
                // A press that became a drag is not a tap: its button lets go without a click.
                if (GameObject* pressed = pressed_.Get(); pressed != nullptr && pressed->activeInHierarchy()) {
                    // Cleared before the call, so a handler that asks for pressedObject() already
                    // gets nullptr.
                    pressed_.Reset();
                    Send(*pressed, false, event);
                }
                // Also covers an object made inactive since the press, which gets no OnPointerUp
                // but must not click later.
                pressed_.Reset();
            }
            if (dragging_) scroll->OnDrag(frame.pointerPosition);
        }
    }
    if (frame.pointerUp) {
        if (ScrollRect* scroll = dragTarget_.Get(); scroll != nullptr && dragging_) scroll->OnEndDrag();
        dragTarget_.Reset();
        dragging_ = false;
        GameObject* pressed = pressed_.Get();
        pressed_.Reset();
        if (pressed != nullptr && pressed->activeInHierarchy()) {
            Send(*pressed, false, event);
            // Hit-tested again after OnPointerUp, so a handler that hides or covers the receiver
            // prevents the click.
            if (Receiver(RaycastTop(frame.pointerPosition)) == pressed) {
                if (auto* button = pressed->GetComponent<Button>()) button->Click();
            }
        }
    }
    if (frame.wheel != 0) {
        if (ScrollRect* scroll = ScrollRectAbove(RaycastTop(frame.pointerPosition))) scroll->OnWheel(frame.wheel);
    }
    // Runs last, so keys act on the focus as this frame's pointer press left it.
    keyPressUsed_ = UiFocus::Process(frame);
}

}  // namespace engine
