#pragma once
// Fits a screen laid out in a reference resolution to the real screen. Placed on a root object
// with a RectTransform, it makes every rectangle below it count in reference units: the root
// covers the whole screen and its children are scaled by ScaleFactor().
//
//   MatchWidthOrHeight  the scale follows the width (match 0), the height (match 1) or a
//                       blend in between (logarithmic, so 0.5 splits a doubling evenly)
//   Expand              the whole reference area stays visible: the smaller of the two ratios
//                       (a landscape window letterboxes a portrait layout at the sides)
#include <cstdint>

#include "engine/component.h"
#include "engine/math.h"

namespace engine {

enum class ScreenMatchMode : std::uint8_t { MatchWidthOrHeight, Expand };

class CanvasScaler final : public Component {
public:
    Vector2 referenceResolution{1080, 1920};
    ScreenMatchMode screenMatchMode = ScreenMatchMode::Expand;
    float matchWidthOrHeight = 0;

    // Screen pixels per reference unit for a screen of `width` x `height` pixels.
    [[nodiscard]] float ScaleFactorFor(float width, float height) const;
    [[nodiscard]] float ScaleFactor() const;
};

}  // namespace engine
