/*
 * Moves the drone through tweens. Each loop is a pair of methods whose tweens start one another on
 * completion, so it runs on until its tween is killed. Limits are read as each tween starts, so
 * set them before the loop, and a later change takes effect on the next leg.
 */
#include "level/flycam_controller.h"

#include "engine/transform.h"
#include "engine/tween.h"

namespace starhop {

void FlycamController::StartMove(bool /*isLoopUpDown*/) {
    engine::Transform& t = transform();
    engine::Tweens::MoveY(t, t.position().y + kRise, kFlyInSeconds).SetEase(engine::Ease::OutCubic);
    const engine::Vector3 local = t.localPosition();
    // The sideways start is a jump in local space, while rise and approach are measured from the
    // world position: height 1 and depth 20 end at 1.6 and 18.5.
    t.SetLocalPosition({posXStartMove, local.y, local.z});
    engine::Tweens::MoveZ(t, t.position().z - kApproach, kFlyInSeconds).SetEase(engine::Ease::OutCubic);
}

void FlycamController::KillTweens() { engine::Tweens::Kill(gameObject()); }

void FlycamController::MoveBothSideLeftLoop() {
    engine::Tweens::MoveX(transform(), posXMoveLeft, 1.5f).SetEase(engine::Ease::OutCubic).OnComplete([this] {
        MoveBothSideRightLoop();
    });
}

void FlycamController::MoveBothSideRightLoop() {
    engine::Tweens::MoveX(transform(), posXMoveRight, 1.5f).SetEase(engine::Ease::OutCubic).OnComplete([this] {
        MoveBothSideLeftLoop();
    });
}

void FlycamController::MoveBothSideUpLoop() {
    engine::Tweens::MoveY(transform(), posYMoveUp, 1.0f).SetEase(engine::Ease::Linear).OnComplete([this] {
        MoveBothSideDownLoop();
    });
}

void FlycamController::MoveBothSideDownLoop() {
    engine::Tweens::MoveY(transform(), posYMoveDown, 1.0f).SetEase(engine::Ease::Linear).OnComplete([this] {
        MoveBothSideUpLoop();
    });
}

void FlycamController::StartWaitTimeMoveTroll(float time) { StartRoutine(WaitTimeMoveTroll(time)); }

engine::Routine FlycamController::WaitTimeMoveTroll(float time) {
    // Each call switches sides: from 2, the first delayed fly-in starts at -2 and the next at 2.
    posXStartMove = -posXStartMove;
    co_await engine::WaitForSeconds{time};
    StartMove(false);
}

}  // namespace starhop
