/*
 * Each update turns the object by rotateSpeed, which keeps its value until RandomRotateSpeed draws
 * 5, 6 or 7.
 */
#include "level/rotate.h"

#include "engine/random.h"
#include "engine/transform.h"

namespace starhop {

void Rotate::RandomRotateSpeed() { rotateSpeed = static_cast<float>(engine::Random::RangeInclusive(5, 7)); }

void Rotate::Update() { transform().Rotate(rotateVec, rotateSpeed, engine::Space::Self); }

}  // namespace starhop
