/*
 * Steps the item by speed times frame time: 3 units per second moves it 0.06 in a 0.02 s frame.
 */
#include "level/move_toward.h"

#include "engine/time.h"
#include "engine/transform.h"

namespace starhop {

void MoveToward::Update() {
    engine::Transform& t = transform();
    t.SetPosition(
        engine::Vector3::MoveTowards(t.position(), posMoveToward, speedMoveToward * engine::Time::deltaTime()));
}

}  // namespace starhop
