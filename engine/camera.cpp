/*
 * Converts between screen pixels and world points by perspective projection, and looks up the main
 * camera. Both directions scale by the same half height (TanHalfFov times depth) and aspect, so
 * for points clearly in front of the camera one undoes the other. The clip planes play no part in
 * either.
 */
#include "engine/camera.h"

#include <algorithm>
#include <cmath>

#include "engine/game_object.h"
#include "engine/input.h"

namespace engine {

namespace {
constexpr float kMinDepth = 1e-6f;
}  // namespace

float Camera::aspect() const {
    // Zero or a negative value means no fixed aspect; a screen without height gives 1 instead of a
    // division by zero.
    if (aspect_ > 0) return aspect_;
    return Screen::height() > 0 ? static_cast<float>(Screen::width()) / static_cast<float>(Screen::height()) : 1.0f;
}

float Camera::TanHalfFov() const { return std::tan(fieldOfView * 0.5f * mathf::Deg2Rad); }

Vector3 Camera::ScreenToWorldPoint(Vector3 screen) const {
    const float w = static_cast<float>(std::max(Screen::width(), 1));
    const float h = static_cast<float>(std::max(Screen::height(), 1));
    const float ndcX = screen.x / w * 2 - 1;
    const float ndcY = screen.y / h * 2 - 1;
    // With a field of view of 60 and z of 10 this is about 5.77, so a pixel at the top edge (ndcY
    // 1) lands 5.77 units above the axis.
    const float halfHeight = TanHalfFov() * screen.z;
    const Vector3 local{ndcX * halfHeight * aspect(), ndcY * halfHeight, screen.z};
    return transform().position() + transform().rotation() * local;
}

Vector3 Camera::WorldToScreenPoint(Vector3 world) const {
    const Vector3 local = transform().rotation().Inverse() * (world - transform().position());
    // Only the divisor is clamped; the z returned below stays the real one, so callers can still
    // tell a point behind the camera.
    const float depth = std::fabs(local.z) < kMinDepth ? kMinDepth : local.z;
    const float halfHeight = TanHalfFov() * depth;
    const float ndcX = local.x / (halfHeight * aspect());
    const float ndcY = local.y / halfHeight;
    return {(ndcX + 1) * 0.5f * static_cast<float>(Screen::width()),
            (ndcY + 1) * 0.5f * static_cast<float>(Screen::height()), local.z};
}

Ray Camera::ScreenPointToRay(Vector2 screen) const {
    const Vector3 origin = transform().position();
    // Any positive depth gives the same direction, but 0 would return the origin itself and leave
    // nothing to normalize.
    return {origin, (ScreenToWorldPoint({screen.x, screen.y, 1}) - origin).Normalized()};
}

Camera* Camera::main() {
    // No cache: activation and tags change at any time, and the scan only compares tags.
    for (const auto& object : World::Objects()) {
        if (!object->activeInHierarchy() || object->IsPendingDestroy() || !object->CompareTag("MainCamera")) continue;
        for (const auto& component : object->Components()) {
            auto* camera = ComponentCast<Camera>(component.get());
            if (camera != nullptr && camera->enabled() && !camera->IsPendingDestroy()) return camera;
        }
    }
    return nullptr;
}

}  // namespace engine
