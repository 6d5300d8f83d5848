#pragma once
// The runner. Only what the map items read of it lives here so far: the runner created last
// and whether its run is live (jumps chain, cars drive).
#include "engine/component.h"
#include "engine/handle.h"

namespace starhop {

class PlayerController : public engine::Component {
public:
    static inline engine::Handle<PlayerController> ins;

    bool isJump = false;

    void Awake() override { ins = engine::Handle<PlayerController>(this); }
};

}  // namespace starhop
