/*
 * Scales the model by a damped spring that the parent's vertical movement sets off. Each update
 * derives a velocity from the change in height, kicks the spring when that velocity crosses a
 * threshold, then steps the spring and applies it.
 */
#include "game/squash_stretch.h"

#include "engine/game_object.h"
#include "engine/particle_system.h"
#include "engine/time.h"

namespace starhop {

void SquashStretch::Update() {
    if (!engine::ParticleSystem::simulated()) return;  // nothing draws this run
    const float dt = engine::Time::deltaTime();
    engine::Transform* parent = transform().parent();
    if (dt <= 0 || parent == nullptr) return;
    const float height = parent->position().y;
    const float velocity = seen_ ? (height - lastHeight_) / dt : 0;
    constexpr float kMoving = 0.4F;  // units per second that count as off the ground
    if (seen_) {
        if (lastVelocity_ <= kMoving && velocity > kMoving) speed_ += takeOffStretch * 18;
        // A fall that goes from -3 to 0 units per second takes 0.34 * 18 = 6.12 off the spring's
        // speed.
        if (lastVelocity_ < -kMoving && velocity >= -kMoving) speed_ -= landingSquash * 18;
    }
    seen_ = true;
    lastHeight_ = height;
    lastVelocity_ = velocity;
    speed_ += (-stiffness * amount_ - damping * speed_) * dt;
    amount_ = engine::mathf::Clamp(amount_ + speed_ * dt, -0.45F, 0.45F);
    // Width times depth times height stays 1: an amount of 0.44 gives height 1.44 and 1 / 1.2
    // across.
    const float across = 1 / std::sqrt(1 + amount_);  // keeps the volume
    transform().SetLocalScale({across, 1 + amount_, across});
}

}  // namespace starhop
