/*
 * Holds one value and mirrors it in the anchors of `fill` and `knob`. Presses, the drag polled in
 * Update and the arrow keys all go through SetValue, which moves the rectangles before it tells
 * listeners. UiFocus holds the focus itself; Update keeps the mark in step with it.
 */
#include "engine/ui_slider.h"

#include <algorithm>

#include "engine/game_object.h"
#include "engine/input.h"
#include "engine/ui_focus.h"

namespace engine {

void Slider::SetValue(float value, bool notify) {
    // Only a NaN differs from itself, and std::clamp would let it through.
    const float clamped = value == value ? std::clamp(value, 0.0F, 1.0F) : 0.0F;
    const bool changed = clamped != value_;
    value_ = clamped;
    Refresh();
    if (!changed) return;
    if (notify) onValueChanged.Invoke();
}

float Slider::ValueAt(Vector2 screenPosition) const {
    const auto* rect = GetComponent<RectTransform>();
    if (rect == nullptr) return value_;
    const Rect area = rect->ScreenRect();
    // Without a width there is nothing to divide by, so the value stays. Otherwise a slider at x
    // 200, 400 wide, reads a pointer at 300 as 0.25.
    if (area.width <= 0) return value_;
    return std::clamp((screenPosition.x - area.x) / area.width, 0.0F, 1.0F);
}

void Slider::Focus() {
    // Hides the old mark at once rather than at that slider's next Update.
    if (Slider* previous = Focused(); previous != nullptr && previous != this) previous->ShowFocus(false);
    UiFocus::Focus(gameObject(), true);
    ShowFocus(true);
}

Slider* Slider::Focused() {
    GameObject* widget = UiFocus::focused();
    return widget != nullptr ? widget->GetComponent<Slider>() : nullptr;
}

void Slider::Start() {
    Refresh();
    ShowFocus(focused());
}

void Slider::Update() {
    // The focus moves by the keys too (UiFocus); the mark follows it.
    ShowFocus(focused());
    if (!interactable) return;
    // Polling the mouse is what lets the drag go on outside the slider's rectangle.
    if (dragging_ && Input::GetMouseButton(0)) SetValue(ValueAt(Input::mousePosition()));
    if (!focused() || dragging_) return;
    const bool left = Input::GetKeyDown(KeyCode::LeftArrow);
    const bool right = Input::GetKeyDown(KeyCode::RightArrow);
    // Neither key, or both in one frame, moves nothing.
    if (left == right) return;
    SetValue(value_ + (right ? keyStep : -keyStep));
    onEndEdit.Invoke();
}

void Slider::OnDisable() {
    dragging_ = false;
    ShowFocus(false);
    if (focused()) UiFocus::Clear();
}

void Slider::OnPointerDown(const PointerEventData& event) {
    if (!interactable) return;
    Focus();
    dragging_ = true;
    SetValue(ValueAt(event.position));
}

void Slider::OnPointerUp(const PointerEventData& event) {
    // A release counts only after a press this slider accepted and OnDisable has not cancelled.
    if (!dragging_) return;
    dragging_ = false;
    SetValue(ValueAt(event.position));
    onEndEdit.Invoke();
}

void Slider::Refresh() {
    if (RectTransform* bar = fill.Get()) {
        bar->anchorMin.x = 0;
        bar->anchorMax.x = value_;
    }
    if (RectTransform* handle = knob.Get()) {
        handle->anchorMin.x = value_;
        handle->anchorMax.x = value_;
    }
}

void Slider::ShowFocus(bool shown) const {
    // Update calls this each frame, so SetActive runs only on a real change.
    if (GameObject* mark = focusMark.Get(); mark != nullptr && mark->activeSelf() != shown) mark->SetActive(shown);
}

}  // namespace engine
