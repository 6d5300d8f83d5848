#pragma once
// Keeps the camera 3 units behind the runner in depth (its own lateral position and height
// stay) and shakes it when the runner dies.
#include "engine/component.h"
#include "engine/handle.h"
#include "engine/math.h"
#include "engine/routine.h"
#include "level/player_controller.h"

namespace starhop {

class CameraController : public engine::Component {
public:
    engine::Handle<PlayerController> playerController;  // looked up at start when not set
    bool isFollow = false;
    bool isShake = false;
    float duration = 0;
    // While above 0 the shake offsets add up instead of jittering around the start position;
    // every shake leaves it at 0.
    float remainingShakeTime = 0;
    float maxStrength = 0;
    float strength = 0;
    engine::Vector3 initialCameraPosition;

    void Start() override;
    void LateUpdate() override;

    // Not with reduced motion: a shaking picture is what that setting keeps away.
    void Shake();
    void SetRoutineShakeCamera() { StartRoutine(ShakeCamera()); }

    static constexpr float kFollowDistance = 3;

private:
    engine::Routine ShakeCamera();
};

// A uniform random point inside the unit circle, from the global random generator.
[[nodiscard]] engine::Vector2 RandomInsideUnitCircle();

}  // namespace starhop
