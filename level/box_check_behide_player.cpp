#include "level/box_check_behide_player.h"

#include <optional>

#include "engine/game_object.h"
#include "engine/physics.h"
#include "engine/tween.h"
#include "level/car_controller.h"
#include "level/flycam_controller.h"
#include "level/map_item_kinds.h"
#include "level/player_controller.h"

namespace starhop {

void BoxCheckBehidePlayer::TakeOutOfPlay(engine::GameObject& item) {
    const std::optional<MapItemBehaviour> behaviour = BehaviourOf(item);
    if (!behaviour) return;
    // A star still there once the runner has passed it was missed (a met one is gone already).
    if (*behaviour == MapItemBehaviour::Star && item.activeSelf()) {
        if (PlayerController* runner = PlayerController::ins.Get()) runner->MissStar(item);
    }
    switch (*behaviour) {
        case MapItemBehaviour::Star:
            // A star shown as a diamond stays in play behind the runner, as it always has.
            if (item.CompareTag(kDiamondTag)) return;
            break;
        case MapItemBehaviour::Flycam:
            // A fly-cam passed during its fly-in must not carry the tween into its next placement.
            if (auto* flycam = item.GetComponent<FlycamController>()) {
                flycam->KillTweens();
            } else {
                engine::Tweens::Kill(item);
            }
            break;
        case MapItemBehaviour::Car:
            if (auto* car = item.GetComponent<CarController>()) car->isMove = false;
            break;
        case MapItemBehaviour::ObstaclePiece: break;
    }
    item.SetActive(false);
}

void BoxCheckBehidePlayer::OnTriggerEnter(engine::Collider& other) { TakeOutOfPlay(other.gameObject()); }

}  // namespace starhop
