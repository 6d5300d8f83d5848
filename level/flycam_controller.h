#pragma once
// A flying camera drone obstacle. When spawned it flies in: it rises and comes 1.5 units toward
// the runner over 1 s. Side-to-side and up-and-down loops and a delayed mirrored fly-in are
// available too; every motion is a tween, so KillTweens stops all of them.
#include "engine/component.h"
#include "engine/routine.h"

namespace starhop {

class FlycamController : public engine::Component {
public:
    float posXMoveLeft = 0;
    float posXMoveRight = 0;
    float posXStartMove = 0;
    float posYMoveUp = 0;
    float posYMoveDown = 0;

    // The argument has no effect; the fly-in is the same either way.
    void StartMove(bool isLoopUpDown);
    void KillTweens();
    void SetPosXStartMove(float posX) { posXStartMove = posX; }
    void SetPosXMoveBothSides(float xLeft, float xRight) {
        posXMoveLeft = xLeft;
        posXMoveRight = xRight;
    }
    void SetPosYMoveLoopUpDown(float yUp, float yDown) {
        posYMoveUp = yUp;
        posYMoveDown = yDown;
    }
    void MoveBothSideLeftLoop();
    void MoveBothSideRightLoop();
    void MoveBothSideUpLoop();
    void MoveBothSideDownLoop();
    void StartWaitTimeMoveTroll(float time);

    static constexpr float kRise = 0.6f;
    static constexpr float kApproach = 1.5f;
    static constexpr float kFlyInSeconds = 1.0f;

private:
    engine::Routine WaitTimeMoveTroll(float time);
};

}  // namespace starhop
