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

// The steering hint below the start panel (this component's object): shown until the player
// has started a run once, and again after an early death on one of the first songs, which says
// the player has not found the steering yet. It is decided each time the panel shows, so it
// also comes back on the start panel of a continue.
class SteerHint : public engine::Component {
public:
    static constexpr const char* kSeenKey = "steerHintSeen";
    static constexpr int kFirstSongs = 2;       // catalogue songs 0 and 1
    static constexpr int kEarlyDeathStars = 5;  // a death with fewer stars met is early

    engine::Handle<engine::GameObject> hint;

    void OnEnable() override;
    void Start() override;
    void OnDisable() override;

    // A death in a run of song `songIndex` after `starsMet` stars.
    static void NoteDeath(int songIndex, int starsMet);

private:
    void Show();
    bool shown_ = false;
};

}  // namespace starhop
