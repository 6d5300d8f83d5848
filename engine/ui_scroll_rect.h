#pragma once
// A vertical scroll view: its own rectangle is the viewport, `content` (a child anchored at the
// viewport's top with its pivot on its top edge) moves up and down inside it. The event system
// hands it a press that turns into a drag; it then follows the pointer, runs on with the
// release speed (inertia) and springs back when pulled past an end (elastic edges). The mouse
// wheel scrolls by steps. The renderer and the pointer both clip the content to the viewport.
#include "engine/component.h"
#include "engine/handle.h"
#include "engine/math.h"
#include "engine/ui_rect_transform.h"

namespace engine {

class ScrollRect final : public Component {
public:
    Handle<RectTransform> content;
    bool inertia = true;
    float decelerationRate = 0.135F;  // share of the speed left after one second
    float elasticity = 0.1F;          // seconds the spring takes to pull an overstretched end back
    float wheelStep = 150;            // viewport units per wheel notch

    // How far the content is scrolled down from its top, in viewport units, and its limit.
    [[nodiscard]] float offset() const;
    [[nodiscard]] float maxOffset() const;
    void SetOffset(float value);
    // Scrolls so that `screenRect` (a widget of the content) sits in the middle of the viewport,
    // as far as the ends allow; the keyboard focus uses it.
    void ScrollIntoView(const Rect& screenRect);
    [[nodiscard]] float velocity() const { return velocity_; }
    [[nodiscard]] bool dragging() const { return dragging_; }

    // From the event system (screen pixels).
    void OnBeginDrag(Vector2 screenPosition);
    void OnDrag(Vector2 screenPosition);
    void OnEndDrag();
    void OnWheel(float notches);

    void LateUpdate() override;

private:
    [[nodiscard]] float UnitsPerPixel() const;

    bool dragging_ = false;
    float velocity_ = 0;  // units per second, positive scrolling down
    float pointerStart_ = 0;
    float offsetStart_ = 0;
    float previousOffset_ = 0;
};

}  // namespace engine
