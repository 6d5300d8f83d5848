#pragma once
// How a surface answers light: a base colour, a glow of its own (emission), an optional picture
// name under assets/, and whether it is see-through. Materials are shared by every object that
// looks alike; the renderer batches objects by mesh and material.
#include <string>

#include "engine/ui_graphic.h"

namespace engine {

struct Material {
    std::string name;
    Color color = Color::white();
    Color emission = Color::clear();  // rgb added after lighting; a > 0 also gives a glow halo
    std::string texture;
    bool transparent = false;
    // A contact shadow on the ground: drawn only at quality levels that have shadows.
    bool shadow = false;
};

}  // namespace engine
