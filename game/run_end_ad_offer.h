#pragma once
// Offers a full-screen ad once a run is over (the result panel was asked for), with the beat
// points the runner passed; the ad pacing decides whether one is shown.
#include "engine/component.h"
#include "engine/handle.h"

namespace starhop {

class CanvasController;
class PlayerController;

class RunEndAdOffer : public engine::Component {
public:
    engine::Handle<CanvasController> hud;
    engine::Handle<PlayerController> runner;

    void Update() override;

    // The runner's hop target counts the beat it is heading for.
    [[nodiscard]] static int BeatPointsPassed(int indexBeatJump) { return indexBeatJump > 1 ? indexBeatJump - 1 : 0; }

private:
    bool offered_ = false;
};

}  // namespace starhop
