#pragma once
// A perspective camera looking along its object's forward axis (+z), up along its up axis.
// Screen points are pixels with the origin bottom-left; their z is the distance in front of the
// camera along its forward axis, in world units.
#include "engine/component.h"
#include "engine/math.h"

namespace engine {

struct Ray {
    Vector3 origin;
    Vector3 direction;  // unit length
    [[nodiscard]] Vector3 GetPoint(float distance) const { return origin + direction * distance; }
};

class Camera final : public Component {
public:
    float fieldOfView = 60;  // vertical, degrees
    float nearClipPlane = 0.3f;
    float farClipPlane = 1000;

    // Width over height: the screen's unless SetAspect fixed it.
    [[nodiscard]] float aspect() const;
    void SetAspect(float aspect) { aspect_ = aspect; }
    void ResetAspect() { aspect_ = 0; }

    [[nodiscard]] Vector3 ScreenToWorldPoint(Vector3 screen) const;
    // A point behind the camera gets a negative z; one in the camera's plane is placed as if a
    // hair in front of it.
    [[nodiscard]] Vector3 WorldToScreenPoint(Vector3 world) const;
    // From the camera's position through the screen point.
    [[nodiscard]] Ray ScreenPointToRay(Vector2 screen) const;

    // The first active, enabled camera on an object tagged "MainCamera", or nullptr.
    [[nodiscard]] static Camera* main();

private:
    [[nodiscard]] float TanHalfFov() const;
    float aspect_ = 0;  // 0: follow the screen
};

}  // namespace engine
