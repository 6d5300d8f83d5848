#pragma once
// Drives a car toward the runner (backward along its own depth axis) while the runner's run is
// live, so a car waits while the runner is dead or idle and moves on when the run resumes.
#include "engine/component.h"

namespace starhop {

class CarController : public engine::Component {
public:
    bool isMove = false;

    // Tweens the car 3 units back over 2 s.
    void CarMove();
    void Update() override;

    static constexpr float kDriveSpeed = 4.0f;
};

}  // namespace starhop
