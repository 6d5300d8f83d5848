#pragma once
// Keeps the runner in sight: a big object (the milestone sign, a car, a truck, a bus, a fly-cam)
// that stands nearer the camera than the runner and covers much of it on screen turns
// see-through over a moment, and turns solid again once it no longer does. Hazards ahead of the
// runner are never faded, only what has come between it and the camera. Only a drawn game has
// parts to fade; the see-through looks are copies of the parts' materials made at load.
#include <array>
#include <memory>
#include <vector>

#include "engine/component.h"
#include "engine/handle.h"
#include "engine/material.h"
#include "engine/math.h"
#include "engine/mesh_renderer.h"
#include "engine/physics.h"

namespace starhop {

inline constexpr int kFadeSteps = 5;
inline constexpr float kFadedAlpha = 0.3F;  // of the last step
// A material and its see-through copies: step 0 is the material itself, the last kFadedAlpha.
using FadeSteps = std::array<std::shared_ptr<const engine::Material>, kFadeSteps>;
[[nodiscard]] FadeSteps MakeFadeSteps(const std::shared_ptr<const engine::Material>& material);

class OccluderFade final : public engine::Component {
public:
    struct Part {
        engine::Handle<engine::MeshRenderer> renderer;
        std::shared_ptr<const FadeSteps> steps;
    };
    std::vector<Part> parts;
    float fadeSeconds = 0.15F;
    // How much of the runner's picture the object must hide before it fades.
    float coveredShare = 0.2F;

    // The body box that must stay in sight (the runner's); the level sets it.
    static void Watch(engine::Handle<engine::BoxCollider> body);

    void LateUpdate() override;
    void OnDisable() override;

    // 0 solid .. kFadeSteps - 1 most see-through.
    [[nodiscard]] int step() const { return step_; }
    // The object is nearer the camera than the watched body and hides enough of it this frame.
    [[nodiscard]] bool CoversWatched();

private:
    void MeasureBounds();
    void ShowStep(int step);

    engine::Vector3 boundsMin_, boundsMax_;  // in this object's space
    bool measured_ = false;
    float alpha_ = 1;
    int step_ = 0;
};

}  // namespace starhop
