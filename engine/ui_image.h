#pragma once
// A user-interface picture, optionally filled only in part (a progress bar).
#include <string>

#include "engine/ui_graphic.h"

namespace engine {

class Image final : public Graphic {
public:
    std::string sprite;  // picture name under assets/; empty draws a plain rectangle

    // Shown fraction, in [0, 1].
    [[nodiscard]] float fillAmount() const { return fillAmount_; }
    void SetFillAmount(float amount);

private:
    float fillAmount_ = 1;
};

}  // namespace engine
