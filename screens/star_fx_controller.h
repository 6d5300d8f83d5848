#pragma once
// Reveals up to three stars one after another, one every `delay` seconds, until `ea` are shown.
// A larger `ea` set after the reveal ended shows no more. The down-arrow key starts it over.
#include <array>

#include "engine/component.h"
#include "engine/game_object.h"
#include "engine/handle.h"

namespace starhop {

class starFxController : public engine::Component {
public:
    std::array<engine::Handle<engine::GameObject>, 3> starFX;
    int ea = 0;
    int currentEa = 0;
    float delay = 0.3F;
    float currentDelay = 0;
    bool isEnd = false;

    void OnEnable() override;
    void Update() override;
    void Reset();
};

}  // namespace starhop
