#pragma once
// Bends the drawn world as it recedes from the camera: points further than `startDistance` are
// lowered and pushed sideways by the square of the distance beyond it. Only the picture bends;
// positions, contacts and gameplay stay straight.
#include "engine/component.h"
#include "engine/render_list.h"

namespace engine {

class WorldBend final : public Component {
public:
    // Written by the level as the run goes; each unit lowers the far world a little more and
    // swings it to one side (positive: right).
    float verticalBend = 0;
    // The look: how much the road falls away with no bend at all, and how strongly a unit of
    // bend acts.
    float baseDown = 0.0015f;
    float downPerUnit = 0.0006f;
    float sidePerUnit = 0.0012f;
    float startDistance = 4;

    [[nodiscard]] float Down() const { return baseDown + downPerUnit * std::fabs(verticalBend); }
    [[nodiscard]] float Side() const { return sidePerUnit * verticalBend; }

    void OnEnable() override { RenderList<WorldBend>::Add(*this); }
    void OnDisable() override { RenderList<WorldBend>::Remove(*this); }

private:
    template <class>
    friend class RenderList;
    std::size_t renderListIndex_ = RenderList<WorldBend>::kNone;
};

}  // namespace engine
