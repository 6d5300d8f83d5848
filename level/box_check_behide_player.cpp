#include "level/box_check_behide_player.h"

#include "engine/game_object.h"
#include "engine/physics.h"
#include "engine/tween.h"
#include "level/car_controller.h"
#include "level/flycam_controller.h"
#include "level/player_controller.h"

namespace starhop {

void BoxCheckBehidePlayer::TakeOutOfPlay(engine::GameObject& item) {
    // A star still there once the runner has passed it was missed (a met one is gone already).
    if ((item.CompareTag("Star") || item.CompareTag("Diamond")) && item.activeSelf()) {
        if (PlayerController* runner = PlayerController::ins.Get()) runner->MissStar(item);
    }
    if (item.CompareTag("Obstacles") || item.CompareTag("Star")) {
        // A fly-cam passed during its fly-in must not carry the tween into its next placement.
        if (item.name().find("Flycam") != std::string::npos) {
            if (auto* flycam = item.GetComponent<FlycamController>()) {
                flycam->KillTweens();
            } else {
                engine::Tweens::Kill(item);
            }
        }
        item.SetActive(false);
    } else if (item.CompareTag("Car")) {
        if (auto* car = item.GetComponent<CarController>()) car->isMove = false;
        item.SetActive(false);
    }
}

void BoxCheckBehidePlayer::OnTriggerEnter(engine::Collider& other) { TakeOutOfPlay(other.gameObject()); }

}  // namespace starhop
