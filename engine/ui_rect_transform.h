#pragma once
// Layout rectangle of a user-interface object. The anchored position is the object's local
// position (x, y), so moving a widget with a tween moves its rectangle. Rectangles are in screen
// pixels with the origin bottom-left; an object without a rectangle above it is laid out in the
// whole screen.
//
//   anchors      fractions of the parent rectangle the widget hangs from (min == max: a point)
//   pivot        the point of the widget (fractions of its size) placed at the anchored position
//   sizeDelta    the widget's size beyond the anchors' span (its size when the anchors meet)
// Scale (x, y) of the object and its rectangle parents scales the rectangle about its pivot. A
// root with a CanvasScaler covers the screen and scales everything below it to the window.
#include "engine/component.h"
#include "engine/math.h"

namespace engine {

struct Rect {
    float x = 0;  // left
    float y = 0;  // bottom
    float width = 0;
    float height = 0;
    [[nodiscard]] bool Contains(Vector2 p) const {
        return p.x >= x && p.x <= x + width && p.y >= y && p.y <= y + height;
    }
    [[nodiscard]] Vector2 center() const { return {x + width * 0.5f, y + height * 0.5f}; }
    bool operator==(const Rect&) const = default;
};

class RectTransform final : public Component {
public:
    Vector2 anchorMin{0.5f, 0.5f};
    Vector2 anchorMax{0.5f, 0.5f};
    Vector2 pivot{0.5f, 0.5f};
    Vector2 sizeDelta{100, 100};

    [[nodiscard]] Vector2 anchoredPosition() const;
    void SetAnchoredPosition(Vector2 position);

    // The rectangle on the screen, after anchors, pivot and scale of this object and its parents.
    [[nodiscard]] Rect ScreenRect() const;
    // Width and height in the object's own units (before scale).
    [[nodiscard]] Vector2 size() const;
    // Screen pixels per unit of this rectangle (the canvas scale times every scale above).
    [[nodiscard]] Vector2 lossyScale() const { return Place().scale; }

    void Awake() override;

private:
    struct Placement {
        Rect rect;
        Vector2 scale;  // accumulated scale of the rectangle parents and this object
    };
    [[nodiscard]] Placement Place() const;
};

}  // namespace engine
