/*
 * Derives one scale from the width and height ratios, by the smaller one or a logarithmic blend.
 */
#include "engine/ui_canvas_scaler.h"

#include <algorithm>
#include <cmath>

#include "engine/input.h"

namespace engine {

float CanvasScaler::ScaleFactorFor(float width, float height) const {
    // Sizes of zero or less would break the division or the logarithm.
    if (referenceResolution.x <= 0 || referenceResolution.y <= 0 || width <= 0 || height <= 0) return 1;
    const float byWidth = width / referenceResolution.x;
    const float byHeight = height / referenceResolution.y;
    if (screenMatchMode == ScreenMatchMode::Expand) return std::min(byWidth, byHeight);
    const float match = std::clamp(matchWidthOrHeight, 0.0F, 1.0F);
    // Ratios 1 and 4 at match 0.5 give exp2(1) = 2.
    return std::exp2(std::lerp(std::log2(byWidth), std::log2(byHeight), match));
}

float CanvasScaler::ScaleFactor() const {
    return ScaleFactorFor(static_cast<float>(Screen::width()), static_cast<float>(Screen::height()));
}

}  // namespace engine
