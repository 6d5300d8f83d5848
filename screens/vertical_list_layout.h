#pragma once
// Stacks the children of a list container from its top edge downwards, in child order, each
// centred across: what lets entries added and removed at run time find their places.
#include "engine/component.h"

namespace starhop {

class VerticalListLayout : public engine::Component {
public:
    float paddingTop = 0;
    float spacing = 0;

    // Runs after every frame's updates, so children added or moved during the frame are placed
    // before the next frame's input.
    void LateUpdate() override;
};

}  // namespace starhop
