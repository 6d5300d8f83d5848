#pragma once
// The seconds left on the continue offer, counted down while the offer shows.
#include "engine/component.h"
#include "engine/handle.h"
#include "engine/ui_text.h"

namespace starhop {

class ReviveCountdown : public engine::Component {
public:
    engine::Handle<engine::Text> label;
    float seconds = 6;

    void OnEnable() override;
    void Update() override;

private:
    float left_ = 0;
    int shown_ = -1;
};

// The steering hint of the start panel: shown until the player has started a run once.
class SteerHint : public engine::Component {
public:
    static constexpr const char* kSeenKey = "steerHintSeen";
    void Start() override;
    void OnDisable() override;

private:
    bool shown_ = false;
};

}  // namespace starhop
