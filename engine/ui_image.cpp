#include "engine/ui_image.h"

#include <algorithm>

namespace engine {

void Image::SetFillAmount(float amount) {
    // NaN would otherwise pass the clamp.
    fillAmount_ = amount == amount ? std::clamp(amount, 0.0f, 1.0f) : 0.0f;
}

}  // namespace engine
