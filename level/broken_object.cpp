/*
 * Swaps the object for a copy of its pieces at the same position and rotation, then gives each
 * child that has a body its own random impulse.
 */
#include "level/broken_object.h"

#include "engine/game_object.h"
#include "engine/log.h"
#include "engine/physics.h"
#include "engine/random.h"
#include "engine/transform.h"

namespace starhop {

void BrokenObject::brocken() {
    const engine::Transform& t = transform();
    const float height = t.position().y;
    engine::GameObject& pieces = piecesTemplate.Instantiate(t.position(), t.rotation(), nullptr);
    for (engine::Transform* piece : pieces.transform().Children()) {
        directionX = engine::Random::Range(-2.0f, 2.0f);
        directionZ = engine::Random::Range(2.0f, 4.5f);
        // Normalizing makes every push equally strong, so the draw changes only the direction. The
        // obstacle's height sets the upward share: at height 0 the pieces are pushed level.
        const engine::Vector3 push = engine::Vector3{directionX, height, directionZ}.Normalized() * kPushImpulse;
        if (auto* body = piece->gameObject().GetComponent<engine::Rigidbody>()) {
            body->AddForce(push, engine::ForceMode::Impulse);
        } else {
            engine::LogWarning("BrokenObject: piece '" + piece->gameObject().name() + "' of '" + pieces.name() +
                               "' has no physics body");
        }
    }
    gameObject().SetActive(false);
}

}  // namespace starhop
