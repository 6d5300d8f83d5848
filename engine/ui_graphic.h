#pragma once
// What user-interface pictures and labels share: a tint and whether they catch the pointer.
#include "engine/component.h"

namespace engine {

struct Color {
    float r = 1, g = 1, b = 1, a = 1;
    bool operator==(const Color&) const = default;
    static constexpr Color white() { return {1, 1, 1, 1}; }
    static constexpr Color clear() { return {0, 0, 0, 0}; }
};

class Graphic : public Component {
public:
    Color color;
    // Whether the pointer stops here (see EventSystem); a label that only shows text may opt out.
    bool raycastTarget = true;
};

}  // namespace engine
