/*
 * Builds quaternions from an axis and angle, and turns unit quaternions back into Euler angles in
 * degrees, from 0 up to 360.
 */
#include "engine/math.h"

namespace engine {

Quaternion Quaternion::AngleAxis(float degrees, Vector3 axis) {
    const Vector3 n = axis.Normalized();
    // Quaternions hold half the turn: 90 degrees about y gives roughly (0, 0.707, 0, 0.707).
    const float half = degrees * mathf::Deg2Rad * 0.5f;
    const float s = portable::Sin(half);
    return {n.x * s, n.y * s, n.z * s, portable::Cos(half)};
}

namespace {
float Wrap360(float degrees) {
    float r = std::fmod(degrees, 360.0f);
    if (r < 0) r += 360.0f;
    // A tiny negative plus 360 can round to 360 itself, so near-full turns become 0.
    if (r >= 360.0f - 1e-4f) r = 0.0f;
    return r;
}
}  // namespace

Vector3 Quaternion::EulerAngles() const {
    // Inverse of Euler() for the z-x-y order.
    const float sinX = 2.0f * (w * x - y * z);
    float ax;
    float ay;
    float az;
    // Near ±90 about x, the y and z turns share an axis, so y takes both; this also keeps sinX
    // rounded past 1 from Asin.
    if (std::fabs(sinX) >= 0.99999f) {
        ax = std::copysign(90.0f, sinX);
        ay = portable::Atan2(2.0f * (x * z - w * y), 1.0f - 2.0f * (y * y + z * z)) * mathf::Rad2Deg;
        ay = -ay;
        az = 0.0f;
    } else {
        ax = portable::Asin(sinX) * mathf::Rad2Deg;
        ay = portable::Atan2(2.0f * (x * z + w * y), 1.0f - 2.0f * (x * x + y * y)) * mathf::Rad2Deg;
        az = portable::Atan2(2.0f * (x * y + w * z), 1.0f - 2.0f * (x * x + z * z)) * mathf::Rad2Deg;
    }
    return {Wrap360(ax), Wrap360(ay), Wrap360(az)};
}

}  // namespace engine
