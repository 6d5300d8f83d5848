/*
 * Follows the runner in depth, then adds a random offset in the camera's own plane while a shake
 * is on. The ShakeCamera routine switches `isShake` and `strength` on and off around its wait, and
 * LateUpdate does the moving in between.
 */
#include "level/camera_controller.h"

#include "engine/game_object.h"
#include "engine/random.h"
#include "engine/time.h"
#include "engine/transform.h"
#include "progress/comfort_settings.h"

namespace starhop {

engine::Vector2 RandomInsideUnitCircle() {
    // Draws from the square around the circle until a point falls inside, which keeps the spread
    // even; about 4 in 5 draws do.
    for (;;) {
        const engine::Vector2 p{engine::Random::Range(-1.0f, 1.0f), engine::Random::Range(-1.0f, 1.0f)};
        if (p.x * p.x + p.y * p.y <= 1.0f) return p;
    }
}

void CameraController::Start() {
    if (!playerController) playerController = engine::FindFirstObjectByType<PlayerController>();
}

void CameraController::LateUpdate() {
    engine::Transform& t = transform();
    if (const PlayerController* runner = playerController.Get(); isFollow && runner != nullptr) {
        engine::Vector3 p = t.position();
        p.z = runner->transform().position().z - kFollowDistance;
        t.SetPosition(p);
    }
    if (!isShake) return;
    // This also undoes the follow depth set above, so the camera jitters around one fixed place.
    if (remainingShakeTime <= 0) t.SetPosition(initialCameraPosition);
    const engine::Vector2 u = RandomInsideUnitCircle();
    t.SetPosition(t.position() + t.right() * (u.x * strength) + t.up() * (u.y * strength));
    remainingShakeTime -= engine::Time::deltaTime();
}

void CameraController::Shake() {
    if (!ComfortSettings::ReducedMotion()) SetRoutineShakeCamera();
}

engine::Routine CameraController::ShakeCamera() {
    initialCameraPosition = transform().position();
    strength = maxStrength;
    isShake = true;
    co_await engine::WaitForSeconds{duration};
    strength = 0;
    isShake = false;
    remainingShakeTime = 0;
}

}  // namespace starhop
