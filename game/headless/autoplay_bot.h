#pragma once
// Plays a level through the pointer only, as a person would: a tap on the start panel, then one
// long press dragged sideways to bring the runner under the next star, steering around fly-cams
// and cars it sees ahead; it lets go when the runner dies and taps again after a continue. It
// reads the scene (what a player sees) and moves its finger at a human speed.
#include <cstdint>

#include "engine/handle.h"
#include "engine/input.h"

namespace starhop {

class CanvasController;
class GameManager;
class MapController;
class PoolerManager;

class AutoplayBot final : public engine::InputSource {
public:
    // Finger speed, in pixels per frame.
    float maxPixelsPerFrame = 60;

    void Poll(std::int64_t frame, engine::InputFrame& out) override;

    // Lateral position the bot steers the runner to now (exposed for tests).
    [[nodiscard]] float SteeringTarget(float runnerX, float runnerZ);

private:
    // Finds the level's pieces once they exist; never creates any.
    bool SeeLevel();

    engine::Handle<GameManager> game_;
    engine::Handle<MapController> map_;
    engine::Handle<CanvasController> canvas_;
    engine::Handle<PoolerManager> pools_;
    bool held_ = false;
    float pointerX_ = 0;
    float pointerY_ = 0;
    float pressPointerX_ = 0;
    float pressRunnerX_ = 0;
};

}  // namespace starhop
