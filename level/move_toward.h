#pragma once
// Slides an item straight toward a target point at a fixed speed, stopping on it. Until a
// target is set it is the world origin.
#include "engine/component.h"
#include "engine/math.h"

namespace starhop {

class MoveToward : public engine::Component {
public:
    float speedMoveToward = 0;  // units per second
    engine::Vector3 posMoveToward;

    void SetPosMoveToward(engine::Vector3 posMove) { posMoveToward = posMove; }
    void Update() override;
};

}  // namespace starhop
