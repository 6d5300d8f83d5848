#pragma once
// The scene's lighting: one directional light (shining along its object's forward axis), plus
// the environment every camera sees: ambient light, distance fog and the sky's colours.
#include "engine/component.h"
#include "engine/render_list.h"
#include "engine/ui_graphic.h"

namespace engine {

class Light final : public Component {
public:
    Color color = Color::white();
    float intensity = 1;

    void OnEnable() override { RenderList<Light>::Add(*this); }
    void OnDisable() override { RenderList<Light>::Remove(*this); }

private:
    template <class>
    friend class RenderList;
    std::size_t renderListIndex_ = RenderList<Light>::kNone;
};

// Carried by one object of a scene; the first enabled one is the environment.
class Environment final : public Component {
public:
    Color ambient{0.35f, 0.35f, 0.4f, 1};
    Color fogColor{0.6f, 0.7f, 0.85f, 1};
    float fogStart = 20;
    float fogEnd = 60;
    Color skyTop{0.2f, 0.35f, 0.7f, 1};
    Color skyHorizon{0.7f, 0.8f, 0.95f, 1};
    float skyStars = 0;  // 0..1: how many stars the sky shows

    void OnEnable() override { RenderList<Environment>::Add(*this); }
    void OnDisable() override { RenderList<Environment>::Remove(*this); }

private:
    template <class>
    friend class RenderList;
    std::size_t renderListIndex_ = RenderList<Environment>::kNone;
};

}  // namespace engine
