/*
 * Driving covers 4 units per second and needs both isMove and the runner's isJump; CarMove is a
 * separate tween at a steady 1.5 units per second that checks neither.
 */
#include "level/car_controller.h"

#include "engine/time.h"
#include "engine/transform.h"
#include "engine/tween.h"
#include "level/player_controller.h"

namespace starhop {

void CarController::CarMove() {
    engine::Transform& t = transform();
    engine::Tweens::MoveZ(t, t.position().z - 3.0f, 2.0f).SetEase(engine::Ease::Linear);
}

void CarController::Update() {
    const PlayerController* runner = PlayerController::ins.Get();
    if (!isMove || runner == nullptr || !runner->isJump) return;
    transform().Translate(engine::Vector3{0, 0, -kDriveSpeed} * engine::Time::deltaTime(), engine::Space::Self);
}

}  // namespace starhop
