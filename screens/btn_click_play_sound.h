#pragma once
// Press feedback for a button: it shrinks while pressed and grows back on release, 0.1 s each.
// A mirrored object (negative x scale) is left as it is. Plays no sound, whatever the name says.
#include "engine/component.h"
#include "engine/math.h"

namespace starhop {

class BtnClickPlaySound : public engine::Component {
public:
    static constexpr float kDuration = 0.1F;

    void OnPointerDown(const engine::PointerEventData& data) override;
    void OnPointerUp(const engine::PointerEventData& data) override;

private:
    void ScaleTo(engine::Vector3 target);
};

}  // namespace starhop
