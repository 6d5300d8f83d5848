#pragma once
// A played effect switches itself off, which hands it back to its pool. Zero seconds: it stays
// on until its user switches it off (the next-destination marker).
#include "engine/component.h"
#include "engine/game_object.h"
#include "engine/routine.h"

namespace starhop {

class EffectLifetime : public engine::Component {
public:
    float seconds = 0;

    void OnEnable() override {
        if (seconds > 0) StartRoutine(SwitchOff());
    }

private:
    engine::Routine SwitchOff() {
        co_await engine::WaitForSeconds{seconds};
        gameObject().SetActive(false);
    }
};

}  // namespace starhop
