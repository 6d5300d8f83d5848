#pragma once
// Draws one picture in the world. The engine has no sprite renderer yet; this holds the picture
// name the renderer is to draw, so gameplay can pick it now and a renderer can draw it later.
#include <string>

#include "engine/component.h"

namespace starhop {

class SpriteRenderer : public engine::Component {
public:
    std::string sprite;  // picture name under assets/
};

}  // namespace starhop
