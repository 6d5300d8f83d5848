/*
 * Once isRound is set, the defaults turn the object 30 degrees a second whatever the frame rate.
 */
#include "level/auto_round.h"

#include "engine/time.h"
#include "engine/transform.h"

namespace starhop {

void AutoRound::OnEnable() { transform().SetRotation(engine::Quaternion::identity()); }

void AutoRound::Update() {
    if (!isRound) return;
    transform().Rotate(velocity * speed * engine::Time::deltaTime(), engine::Space::Self);
}

}  // namespace starhop
