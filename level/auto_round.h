#pragma once
// Turns an object continuously while enabled, starting from no rotation each time it is enabled.
#include "engine/component.h"
#include "engine/math.h"

namespace starhop {

class AutoRound : public engine::Component {
public:
    bool isRound = false;
    float speed = 30;
    engine::Vector3 velocity{0, 0, -1};  // degrees per second about x, y, z, times `speed`

    void OnEnable() override;
    void Update() override;
};

}  // namespace starhop
