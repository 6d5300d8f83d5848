#pragma once
// Chains an animated character's clips: the end of each clip fires the trigger of the next, so
// with the clip-end events bound to these operations it loops idle, jump, acrobatic, idle.
#include <string_view>

#include "engine/animator.h"
#include "engine/component.h"
#include "engine/handle.h"

namespace starhop {

class Character : public engine::Component {
public:
    engine::Handle<engine::Animator> anim;  // the object's own, fetched at start

    void Start() override;

    void FinishIdle() { Fire("Jump"); }
    void FinishArcobatic() { Fire("Idle"); }
    void FinishJump() { Fire("JumpArcobatic"); }

private:
    void Fire(std::string_view trigger);
};

}  // namespace starhop
