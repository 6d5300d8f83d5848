/*
 * Fetches the animator once and passes triggers to it; without one, start logs a warning and
 * triggers do nothing.
 */
#include "level/character.h"

#include "engine/game_object.h"
#include "engine/log.h"

namespace starhop {

void Character::Start() {
    anim = GetComponent<engine::Animator>();
    if (!anim) engine::LogWarning("Character: '" + gameObject().name() + "' has no animation controller");
}

void Character::Fire(std::string_view trigger) {
    if (engine::Animator* animator = anim.Get()) animator->SetTrigger(trigger);
}

}  // namespace starhop
