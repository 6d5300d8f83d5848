/*
 * Turns drags, wheel steps and focus requests into the anchored y of `content`, which is itself
 * the store of the scroll offset. During a drag OnDrag writes the position and LateUpdate measures
 * its speed; after the release LateUpdate springs an overstretched end back or lets the content
 * coast. The wheel and ScrollIntoView jump within the ends and drop the speed.
 */
#include "engine/ui_scroll_rect.h"

#include <algorithm>
#include <cmath>

#include "engine/game_object.h"
#include "engine/time.h"

namespace engine {

namespace {
// How far an end gives when pulled by `over`: less and less, never more than the viewport.
float RubberBand(float over, float viewSize) {
    if (viewSize <= 0) return 0;
    // The sign follows `over`. With a viewport of 1000, a pull of 500 gives (1 - 1 / 1.275) *
    // 1000, about 216.
    return (1 - 1 / (std::fabs(over) * 0.55F / viewSize + 1)) * viewSize * (over < 0 ? -1.0F : 1.0F);
}

// A critically damped spring towards `target` that takes about `smoothTime` seconds.
float SmoothDamp(float current, float target, float& velocity, float smoothTime, float dt) {
    // The floor on the time keeps an elasticity of 0 from dividing by zero.
    const float omega = 2 / std::max(smoothTime, 1e-4F);
    const float x = omega * dt;
    const float decay = 1 / (1 + x + 0.48F * x * x + 0.235F * x * x * x);
    const float change = current - target;
    const float temp = (velocity + omega * change) * dt;
    velocity = (velocity - omega * temp) * decay;
    return target + (change + temp) * decay;
}
}  // namespace

float ScrollRect::offset() const {
    const RectTransform* rect = content.Get();
    return rect != nullptr ? rect->anchoredPosition().y : 0;
}

float ScrollRect::maxOffset() const {
    const RectTransform* rect = content.Get();
    const auto* viewport = GetComponent<RectTransform>();
    if (rect == nullptr || viewport == nullptr) return 0;
    const float contentHeight = rect->size().y * std::fabs(rect->transform().localScale().y);
    // Content shorter than the viewport gives 0, which keeps the clamp ranges below valid.
    return std::max(0.0F, contentHeight - viewport->size().y);
}

void ScrollRect::SetOffset(float value) {
    if (RectTransform* rect = content.Get()) rect->SetAnchoredPosition({rect->anchoredPosition().x, value});
}

void ScrollRect::ScrollIntoView(const Rect& screenRect) {
    const auto* viewport = GetComponent<RectTransform>();
    if (viewport == nullptr || !content) return;
    // Screen y grows upwards, so a widget under the viewport's centre gives a positive distance,
    // and the offset must grow by it.
    const float below = viewport->ScreenRect().center().y - screenRect.center().y;
    velocity_ = 0;
    SetOffset(std::clamp(offset() + below * UnitsPerPixel(), 0.0F, maxOffset()));
    previousOffset_ = offset();
}

float ScrollRect::UnitsPerPixel() const {
    const auto* viewport = GetComponent<RectTransform>();
    const float scale = viewport != nullptr ? std::fabs(viewport->lossyScale().y) : 1;
    // At a scale of 0.5 one pixel is 2 units; a scale of 0 falls back to 1 instead of dividing by
    // zero.
    return scale > 0 ? 1 / scale : 1;
}

void ScrollRect::OnBeginDrag(Vector2 screenPosition) {
    dragging_ = true;
    velocity_ = 0;
    pointerStart_ = screenPosition.y;
    // OnDrag measures from this start rather than adding up steps, so the rubber band does not
    // compound from one event to the next.
    offsetStart_ = offset();
    previousOffset_ = offsetStart_;
}

void ScrollRect::OnDrag(Vector2 screenPosition) {
    if (!dragging_) return;
    // The content follows the finger: a pointer moving up scrolls down the list.
    float wanted = offsetStart_ + (screenPosition.y - pointerStart_) * UnitsPerPixel();
    const float limit = maxOffset();
    const float clamped = std::clamp(wanted, 0.0F, limit);
    if (wanted != clamped) {
        const auto* viewport = GetComponent<RectTransform>();
        wanted = clamped + RubberBand(wanted - clamped, viewport != nullptr ? viewport->size().y : 0);
    }
    SetOffset(wanted);
}

// The speed stays, for LateUpdate to coast or spring with.
void ScrollRect::OnEndDrag() { dragging_ = false; }

void ScrollRect::OnWheel(float notches) {
    velocity_ = 0;
    SetOffset(std::clamp(offset() - notches * wheelStep, 0.0F, maxOffset()));
    previousOffset_ = offset();
}

void ScrollRect::LateUpdate() {
    const float dt = Time::unscaledDeltaTime();
    if (dt <= 0 || !content) return;
    float position = offset();
    if (dragging_) {
        // Smooths the speed over frames: a 0.02 s frame counts for a fifth, one of 0.1 s or more
        // replaces it.
        velocity_ = std::lerp(velocity_, (position - previousOffset_) / dt, std::min(1.0F, dt * 10));
        previousOffset_ = position;
        return;
    }
    const float clamped = std::clamp(position, 0.0F, maxOffset());
    if (position != clamped) {
        position = SmoothDamp(position, clamped, velocity_, elasticity, dt);
        // The spring only creeps towards its target, so the last half unit is snapped.
        if (std::fabs(position - clamped) < 0.5F) {
            position = clamped;
            velocity_ = 0;
        }
    } else if (inertia && velocity_ != 0) {
        // The power makes the slowdown independent of frame rate: two half-second frames slow it
        // as much as one full second. Coasting past an end hands the speed to the spring on the
        // next frame.
        velocity_ *= std::pow(decelerationRate, dt);
        if (std::fabs(velocity_) < 1) velocity_ = 0;
        position += velocity_ * dt;
    } else {
        velocity_ = 0;
    }
    SetOffset(position);
    previousOffset_ = position;
}

}  // namespace engine
