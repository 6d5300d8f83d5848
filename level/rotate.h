#pragma once
// Spins an item about an axis of its own. The angle is per frame, not per second, so the spin
// is faster at higher frame rates.
#include "engine/component.h"
#include "engine/math.h"

namespace starhop {

class Rotate : public engine::Component {
public:
    engine::Vector3 rotateVec;  // the spin axis
    float rotateSpeed = 0;      // degrees per frame

    void RandomRotateSpeed();
    void Update() override;
};

}  // namespace starhop
