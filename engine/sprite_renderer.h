#pragma once
// Draws one picture (a file name under assets/) in the world, facing the camera, `width` world
// units wide and as tall as the picture's proportions make it. An empty name draws nothing.
#include <string>

#include "engine/component.h"
#include "engine/render_list.h"
#include "engine/ui_graphic.h"

namespace engine {

class SpriteRenderer final : public Component {
public:
    std::string sprite;
    Color color = Color::white();
    float width = 1;

    void OnEnable() override { RenderList<SpriteRenderer>::Add(*this); }
    void OnDisable() override { RenderList<SpriteRenderer>::Remove(*this); }

private:
    template <class>
    friend class RenderList;
    std::size_t renderListIndex_ = RenderList<SpriteRenderer>::kNone;
};

}  // namespace engine
