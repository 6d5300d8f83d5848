#pragma once
// Squash and stretch of the runner's model: it stretches as it leaves the ground and squashes
// as it lands, then springs back. It watches its parent's height, so the hop logic needs to
// know nothing of it. Only a drawn game runs it.
#include "engine/component.h"

namespace starhop {

class SquashStretch final : public engine::Component {
public:
    float takeOffStretch = 0.28F;
    float landingSquash = 0.34F;
    float stiffness = 260;  // spring constant per second squared
    float damping = 14;

    void Update() override;

    [[nodiscard]] float amount() const { return amount_; }

private:
    float lastHeight_ = 0;
    float lastVelocity_ = 0;
    float amount_ = 0;  // > 0 stretched, < 0 squashed
    float speed_ = 0;
    bool seen_ = false;
};

}  // namespace starhop
