/*
 * Fades an object by comparing its screen rectangle with that of one watched body and swapping its
 * parts' materials through a few prepared steps. Each LateUpdate asks whether the object covers
 * the body, moves an alpha towards the answer and shows the nearest step. The watched body and its
 * measured rectangle are shared by all faders, so the body is projected once a frame however many
 * objects ask.
 */
#include "game/occluder_fade.h"

#include <algorithm>
#include <cmath>

#include "engine/camera.h"
#include "engine/game_object.h"
#include "engine/time.h"

namespace starhop {

namespace {
// Nearer the camera than the runner by at least this much before anything fades: a car the
// runner hops over is under it, not in front of it.
constexpr float kNearerBy = 0.5F;

// The bits of k choose the side on each axis, 1 for x, 2 for y and 4 for z: k = 5 gives max.x,
// min.y, max.z.
void Corners(engine::Vector3 min, engine::Vector3 max, engine::Vector3 (&out)[8]) {
    for (int k = 0; k < 8; ++k) {
        out[k] = {(k & 1) != 0 ? max.x : min.x, (k & 2) != 0 ? max.y : min.y, (k & 4) != 0 ? max.z : min.z};
    }
}

// Even steps from solid to kFadedAlpha: 1, 0.825, 0.65, 0.475 and 0.3 for steps 0 to 4.
float StepAlpha(int step) {
    return 1.0F - (1.0F - kFadedAlpha) * static_cast<float>(step) / static_cast<float>(kFadeSteps - 1);
}

struct ScreenBox {
    engine::Vector2 min, max;
    float nearest = 0;       // the smallest distance in front of the camera
    bool straddles = false;  // part of it is behind the camera's near plane
    bool visible = false;
};

engine::Handle<engine::BoxCollider> watchedBody;
ScreenBox watchedBox;
std::int64_t watchedFrame = -1;

// Without a camera the box stays not visible, which callers read as nothing to compare.
ScreenBox Project(const engine::Vector3 (&corners)[8]) {
    ScreenBox box;
    const engine::Camera* camera = engine::Camera::main();
    if (camera == nullptr) return box;
    box.min = {INFINITY, INFINITY};
    box.max = {-INFINITY, -INFINITY};
    box.nearest = INFINITY;
    for (const engine::Vector3& corner : corners) {
        const engine::Vector3 at = camera->WorldToScreenPoint(corner);
        box.nearest = std::min(box.nearest, at.z);
        // A corner at or behind the near plane has no usable screen position, so it is left out of
        // the rectangle, though it still counts towards nearest.
        if (at.z <= camera->nearClipPlane) {
            box.straddles = true;
            continue;
        }
        box.visible = true;
        box.min = {std::min(box.min.x, at.x), std::min(box.min.y, at.y)};
        box.max = {std::max(box.max.x, at.x), std::max(box.max.y, at.y)};
    }
    return box;
}

// The watched body's picture this frame, measured once a frame; its depth is its middle's.
const ScreenBox& Watched() {
    if (watchedFrame == engine::Time::frameCount()) return watchedBox;
    watchedFrame = engine::Time::frameCount();
    // Cleared before the early returns, so a missing body or camera reads as not visible for the
    // rest of the frame.
    watchedBox = {};
    const engine::BoxCollider* body = watchedBody.Get();
    const engine::Camera* camera = engine::Camera::main();
    if (body == nullptr || camera == nullptr) return watchedBox;
    const engine::Collider::WorldBox world = body->ComputeWorldBox();
    const float extents[3] = {world.extents.x, world.extents.y, world.extents.z};
    engine::Vector3 corners[8];
    for (int k = 0; k < 8; ++k) {
        corners[k] = world.center;
        for (int axis = 0; axis < 3; ++axis) {
            const float sign = (k & (1 << axis)) != 0 ? 1.0F : -1.0F;
            // Steps along the box's own axes, so a turned body is measured as it stands.
            corners[k] += world.axes[axis] * (sign * extents[axis]);
        }
    }
    watchedBox = Project(corners);
    // Replaces the nearest corner's depth, so kNearerBy is counted from the body's middle.
    watchedBox.nearest = camera->WorldToScreenPoint(world.center).z;
    return watchedBox;
}
}  // namespace

void OccluderFade::Watch(engine::Handle<engine::BoxCollider> body) {
    watchedBody = body;
    // Drops the cached measurement, so a new body is measured even within the same frame.
    watchedFrame = -1;
}

FadeSteps MakeFadeSteps(const std::shared_ptr<const engine::Material>& material) {
    FadeSteps steps;
    steps[0] = material;
    for (int k = 1; k < kFadeSteps; ++k) {
        // Each step is a copy, so the original material stays untouched. The alpha is multiplied,
        // not set: a material at 0.5 ends at 0.15.
        auto faded = std::make_shared<engine::Material>(*material);
        faded->name += " faded " + std::to_string(k);
        faded->color.a *= StepAlpha(k);
        faded->transparent = true;
        steps[static_cast<std::size_t>(k)] = std::move(faded);
    }
    return steps;
}

// Runs once, on first use, and keeps the box in this object's space. Moving the whole object is
// therefore fine, but parts added or shifted against it afterwards are not measured again.
void OccluderFade::MeasureBounds() {
    measured_ = true;
    boundsMin_ = {INFINITY, INFINITY, INFINITY};
    boundsMax_ = {-INFINITY, -INFINITY, -INFINITY};
    for (const Part& part : parts) {
        const engine::MeshRenderer* renderer = part.renderer.Get();
        if (renderer == nullptr || !renderer->mesh) continue;
        engine::Vector3 corners[8];
        Corners(renderer->mesh->boundsMin, renderer->mesh->boundsMax, corners);
        for (const engine::Vector3& corner : corners) {
            const engine::Vector3 local =
                transform().InverseTransformPoint(renderer->transform().TransformPoint(corner));
            boundsMin_ = {std::min(boundsMin_.x, local.x), std::min(boundsMin_.y, local.y),
                          std::min(boundsMin_.z, local.z)};
            boundsMax_ = {std::max(boundsMax_.x, local.x), std::max(boundsMax_.y, local.y),
                          std::max(boundsMax_.z, local.z)};
        }
    }
}

bool OccluderFade::CoversWatched() {
    if (!measured_) MeasureBounds();
    // With no mesh found, the bounds keep their inverted infinite start values.
    if (boundsMin_.x > boundsMax_.x) return false;  // nothing to draw
    const ScreenBox& watched = Watched();
    if (!watched.visible) return false;
    engine::Vector3 corners[8];
    Corners(boundsMin_, boundsMax_, corners);
    for (engine::Vector3& corner : corners) corner = transform().TransformPoint(corner);
    const ScreenBox own = Project(corners);
    if (own.nearest >= watched.nearest - kNearerBy) return false;
    // Passing through the camera's plane, whatever of it is in front fills the screen.
    if (own.straddles) return own.visible;
    const float width = std::min(own.max.x, watched.max.x) - std::max(own.min.x, watched.min.x);
    const float height = std::min(own.max.y, watched.max.y) - std::max(own.min.y, watched.min.y);
    if (width <= 0 || height <= 0) return false;
    const float area = (watched.max.x - watched.min.x) * (watched.max.y - watched.min.y);
    // With a watched picture of 100 by 200 and a share of 0.2, an overlap of 50 by 80 is just
    // enough: 4000 of 20000.
    return area > 0 && width * height >= coveredShare * area;
}

void OccluderFade::LateUpdate() {
    if (parts.empty()) return;
    const float target = CoversWatched() ? kFadedAlpha : 1.0F;
    // The full way takes fadeSeconds: at 0.15 s, a frame of 0.03 s moves alpha by 0.14, so five
    // frames reach 0.3. The lower bound keeps a zero fadeSeconds from dividing by zero.
    const float change = (1.0F - kFadedAlpha) * engine::Time::deltaTime() / std::max(fadeSeconds, 1e-3F);
    alpha_ = alpha_ < target ? std::min(target, alpha_ + change) : std::max(target, alpha_ - change);
    // Turns alpha back into the nearest step: 0.65 gives 0.35 / 0.7 * 4 = 2.
    ShowStep(static_cast<int>(std::lround((1.0F - alpha_) / (1.0F - kFadedAlpha) * (kFadeSteps - 1))));
}

void OccluderFade::OnDisable() {
    // A pooled object comes back solid.
    alpha_ = 1;
    ShowStep(0);
}

void OccluderFade::ShowStep(int step) {
    step = std::clamp(step, 0, kFadeSteps - 1);
    // Materials are swapped only when the step changes, not every frame.
    if (step == step_) return;
    step_ = step;
    for (const Part& part : parts) {
        if (engine::MeshRenderer* renderer = part.renderer.Get(); renderer != nullptr && part.steps) {
            renderer->material = (*part.steps)[static_cast<std::size_t>(step)];
        }
    }
}

}  // namespace starhop
