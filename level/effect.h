#pragma once
// Definition of one pooled visual effect. Its template switches itself off once it has played,
// which is what hands the copy back to the pool.
#include <string>

#include "engine/game_object.h"
#include "engine/handle.h"
#include "engine/prefab.h"

namespace starhop {

struct Effect {
    std::string nameEffect;
    int count = 0;
    engine::Prefab effectTemplate;
    // Copies are created under this object's transform; none means at the scene root.
    engine::Handle<engine::GameObject> transformParent;
};

}  // namespace starhop
