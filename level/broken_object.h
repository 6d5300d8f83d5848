#pragma once
// Breaks an obstacle into flying pieces: a copy of the pieces template takes the obstacle's
// place, each piece is pushed away from the runner, and the obstacle itself is switched off,
// which returns it to its pool. The pieces stay in the scene.
#include "engine/component.h"
#include "engine/prefab.h"

namespace starhop {

class BrokenObject : public engine::Component {
public:
    engine::Prefab piecesTemplate;  // each child carries a physics body
    float directionX = 0;           // the push drawn last
    float directionZ = 0;

    void brocken();

    static constexpr float kPushImpulse = 10;
};

}  // namespace starhop
