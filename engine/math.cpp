#include "engine/math.h"

namespace engine {

Quaternion Quaternion::AngleAxis(float degrees, Vector3 axis) {
    const Vector3 n = axis.Normalized();
    const float half = degrees * mathf::Deg2Rad * 0.5f;
    const float s = std::sin(half);
    return {n.x * s, n.y * s, n.z * s, std::cos(half)};
}

Quaternion Quaternion::Euler(Vector3 d) {
    // Rotation about z first, then x, then y: q = qy * qx * qz, multiplied out (transforms that
    // rotate every frame call this a lot).
    const float hx = d.x * mathf::Deg2Rad * 0.5f;
    const float hy = d.y * mathf::Deg2Rad * 0.5f;
    const float hz = d.z * mathf::Deg2Rad * 0.5f;
    // Most rotations turn about one axis: skip the sine and cosine of the zero angles (sin(±0) is ±0).
    const auto sinCos = [](float h, float& sine, float& cosine) {
        if (h == 0) {
            sine = h;
            cosine = 1;
        } else {
            sine = std::sin(h);
            cosine = std::cos(h);
        }
    };
    float sx, cx, sy, cy, sz, cz;
    sinCos(hx, sx, cx);
    sinCos(hy, sy, cy);
    sinCos(hz, sz, cz);
    return Quaternion{cy * sx * cz + sy * cx * sz, sy * cx * cz - cy * sx * sz, cy * cx * sz - sy * sx * cz, cy * cx * cz + sy * sx * sz}
        .Normalized();
}

Quaternion Quaternion::Normalized() const {
    const float m = std::sqrt(x * x + y * y + z * z + w * w);
    if (m < 1e-8f) return identity();
    return {x / m, y / m, z / m, w / m};
}

namespace {
float Wrap360(float degrees) {
    float r = std::fmod(degrees, 360.0f);
    if (r < 0) r += 360.0f;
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
    if (std::fabs(sinX) >= 0.99999f) {
        ax = std::copysign(90.0f, sinX);
        ay = std::atan2(2.0f * (x * z - w * y), 1.0f - 2.0f * (y * y + z * z)) * mathf::Rad2Deg;
        ay = -ay;
        az = 0.0f;
    } else {
        ax = std::asin(sinX) * mathf::Rad2Deg;
        ay = std::atan2(2.0f * (x * z + w * y), 1.0f - 2.0f * (x * x + y * y)) * mathf::Rad2Deg;
        az = std::atan2(2.0f * (x * y + w * z), 1.0f - 2.0f * (x * x + z * z)) * mathf::Rad2Deg;
    }
    return {Wrap360(ax), Wrap360(ay), Wrap360(az)};
}

}  // namespace engine
