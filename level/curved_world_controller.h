#pragma once
// Bends the whole world vertically as it recedes (a shader effect on desktop); the level writes
// the bend amount, the renderer reads it.
#include "engine/component.h"

namespace starhop {

class CurvedWorldController : public engine::Component {
public:
    float verticalBend = 0;
};

}  // namespace starhop
