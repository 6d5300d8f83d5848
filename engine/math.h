/*
 * Value types for vectors and rotations plus scalar helpers, none of which keep shared state. An
 * Euler triple in degrees is turned into half angles in radians, then into sines and cosines, and
 * multiplied out into a quaternion, whose operator* turns vectors or chains rotations. The
 * quaternion operators don't check for unit length, so values set by hand need Normalized first.
 * Quaternion::Euler is defined below mathf because it uses Deg2Rad.
 */
#pragma once
// Vectors, rotations and the small numeric helpers the game uses. Angles are degrees.
#include <algorithm>
#include <cmath>

#include "engine/portable_math.h"

namespace engine {

struct Vector2 {
    float x = 0, y = 0;
    constexpr Vector2() = default;
    constexpr Vector2(float x_, float y_) : x(x_), y(y_) {}
    constexpr Vector2 operator+(Vector2 o) const { return {x + o.x, y + o.y}; }
    constexpr Vector2 operator-(Vector2 o) const { return {x - o.x, y - o.y}; }
    constexpr Vector2 operator*(float s) const { return {x * s, y * s}; }
    constexpr bool operator==(const Vector2&) const = default;
    [[nodiscard]] float Magnitude() const { return std::sqrt(x * x + y * y); }
};

struct Vector3 {
    float x = 0, y = 0, z = 0;
    constexpr Vector3() = default;
    constexpr Vector3(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}
    constexpr Vector3 operator+(Vector3 o) const { return {x + o.x, y + o.y, z + o.z}; }
    constexpr Vector3 operator-(Vector3 o) const { return {x - o.x, y - o.y, z - o.z}; }
    constexpr Vector3 operator-() const { return {-x, -y, -z}; }
    constexpr Vector3 operator*(float s) const { return {x * s, y * s, z * s}; }
    constexpr Vector3 operator/(float s) const { return {x / s, y / s, z / s}; }
    constexpr Vector3& operator+=(Vector3 o) {
        x += o.x;
        y += o.y;
        z += o.z;
        return *this;
    }
    constexpr Vector3& operator-=(Vector3 o) {
        x -= o.x;
        y -= o.y;
        z -= o.z;
        return *this;
    }
    // Exact comparison per component, with no tolerance: results that differ only by rounding are
    // unequal.
    constexpr bool operator==(const Vector3&) const = default;

    [[nodiscard]] float Magnitude() const { return std::sqrt(x * x + y * y + z * z); }
    // Saves the square root when only comparing lengths; compare it with a squared limit.
    [[nodiscard]] constexpr float SqrMagnitude() const { return x * x + y * y + z * z; }
    [[nodiscard]] Vector3 Normalized() const {
        const float m = Magnitude();
        // A length of 1e-5 or less gives the zero vector instead of dividing by almost nothing, so
        // the result is not always of unit length. (3, 0, 4) has length 5 and gives (0.6, 0, 0.8).
        return m > 1e-5f ? *this / m : Vector3{};
    }
    [[nodiscard]] static constexpr Vector3 Scale(Vector3 a, Vector3 b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }
    [[nodiscard]] static constexpr float Dot(Vector3 a, Vector3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
    // Order matters: swapping the arguments negates the result. Cross(right(), up()) is (0, 0, 1),
    // which is forward().
    [[nodiscard]] static constexpr Vector3 Cross(Vector3 a, Vector3 b) {
        return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
    }
    [[nodiscard]] static float Distance(Vector3 a, Vector3 b) { return (a - b).Magnitude(); }
    // Unlike mathf::Lerp, t is not clamped: 1.5 goes past b by half the distance from a to b.
    [[nodiscard]] static constexpr Vector3 Lerp(Vector3 a, Vector3 b, float t) { return a + (b - a) * t; }
    // Moves `current` toward `target` by at most `maxDelta`, landing exactly on the target.
    [[nodiscard]] static Vector3 MoveTowards(Vector3 current, Vector3 target, float maxDelta) {
        const Vector3 delta = target - current;
        const float distance = delta.Magnitude();
        // The zero test matters only for a negative maxDelta, which the first test lets through:
        // without it the division below would be 0 / 0. A negative maxDelta otherwise moves away
        // from the target.
        if (distance <= maxDelta || distance == 0.0f) return target;
        return current + delta / distance * maxDelta;
    }
    static constexpr Vector3 zero() { return {0, 0, 0}; }
    static constexpr Vector3 one() { return {1, 1, 1}; }
    static constexpr Vector3 up() { return {0, 1, 0}; }
    static constexpr Vector3 forward() { return {0, 0, 1}; }
    static constexpr Vector3 right() { return {1, 0, 0}; }
};

constexpr Vector3 operator*(float s, Vector3 v) { return v * s; }

// Unit quaternion. Euler angles are applied z, then x, then y (as the engine's editor shows them).
struct Quaternion {
    float x = 0, y = 0, z = 0, w = 1;
    constexpr Quaternion() = default;
    constexpr Quaternion(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}
    static constexpr Quaternion identity() { return {}; }

    [[nodiscard]] static Quaternion AngleAxis(float degrees, Vector3 axis);
    [[nodiscard]] static Quaternion Euler(Vector3 degrees);
    [[nodiscard]] static Quaternion Euler(float x, float y, float z) { return Euler({x, y, z}); }
    [[nodiscard]] Vector3 EulerAngles() const;  // each in [0, 360)
    // Negating the vector part is the inverse only at unit length; no division by the squared
    // length is made.
    [[nodiscard]] Quaternion Inverse() const { return {-x, -y, -z, w}; }
    // Inline: transforms normalize on every rotation change.
    [[nodiscard]] Quaternion Normalized() const {
        const float m = std::sqrt(x * x + y * y + z * z + w * w);
        // Too short to hold a direction, so it becomes no rotation rather than a division by
        // almost zero.
        if (m < 1e-8f) return identity();
        const float inverse = 1.0f / m;  // one division instead of four
        return {x * inverse, y * inverse, z * inverse, w * inverse};
    }

    // The right operand turns first: (a * b) * v equals a * (b * v) for unit quaternions. Swapping
    // the operands generally gives another rotation.
    [[nodiscard]] constexpr Quaternion operator*(Quaternion o) const {
        return {w * o.x + x * o.w + y * o.z - z * o.y, w * o.y - x * o.z + y * o.w + z * o.x,
                w * o.z + x * o.y - y * o.x + z * o.w, w * o.w - x * o.x - y * o.y - z * o.z};
    }
    // Works out q * v * inverse(q) with two cross products, which holds only at unit length. For a
    // quarter turn about y, u is (0, 0.707, 0) and w 0.707; forward() gives t = (1.414, 0, 0), and
    // the sum is (0, 0, 1) + (1, 0, 0) + (0, 0, -1) = right().
    [[nodiscard]] constexpr Vector3 operator*(Vector3 v) const {
        const Vector3 u{x, y, z};
        const Vector3 t = Vector3::Cross(u, v) * 2.0f;
        return v + t * w + Vector3::Cross(u, t);
    }
    // Compares components, not rotations: q and its negation turn vectors alike but are unequal
    // here.
    constexpr bool operator==(const Quaternion&) const = default;
};

namespace mathf {
inline constexpr float PI = 3.14159265358979f;
inline constexpr float Deg2Rad = PI / 180.0f;
inline constexpr float Rad2Deg = 180.0f / PI;
// A NaN fails both tests and comes back unchanged.
[[nodiscard]] constexpr float Clamp(float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); }
[[nodiscard]] constexpr float Clamp01(float v) { return Clamp(v, 0.0f, 1.0f); }
[[nodiscard]] constexpr float Lerp(float a, float b, float t) { return a + (b - a) * Clamp01(t); }
[[nodiscard]] constexpr float LerpUnclamped(float a, float b, float t) { return a + (b - a) * t; }
[[nodiscard]] inline bool Approximately(float a, float b) {
    // The tolerance is 1e-6 up to magnitude 1 and grows in proportion above it: near 1000 it is
    // about 0.001.
    return std::fabs(b - a) < std::max(1e-6f * std::max(std::fabs(a), std::fabs(b)), 1e-6f);
}
[[nodiscard]] inline float MoveTowards(float current, float target, float maxDelta) {
    // Returning the target here prevents overshoot: with a maxDelta of 3, going to 10 from 0 gives
    // 3, but from 8 gives 10.
    if (std::fabs(target - current) <= maxDelta) return target;
    return current + (target > current ? maxDelta : -maxDelta);
}
}  // namespace mathf

// Inline with Normalized: rotating transforms call it every frame.
inline Quaternion Quaternion::Euler(Vector3 d) {
    // Rotation about z first, then x, then y: q = qy * qx * qz, multiplied out.
    const float hx = d.x * mathf::Deg2Rad * 0.5f;
    // A quaternion holds the sine and cosine of half the turn, hence the 0.5.
    const float hy = d.y * mathf::Deg2Rad * 0.5f;
    const float hz = d.z * mathf::Deg2Rad * 0.5f;
    // Most rotations turn about one axis: skip the sine and cosine of the zero angles (sin(±0) is ±0).
    const auto sinCos = [](float h, float& sine, float& cosine) {
        if (h == 0) {
            sine = h;
            cosine = 1;
        } else {
            double s = 0;
            double c = 0;
            portable::SinCos(h, s, c);
            sine = static_cast<float>(s);
            cosine = static_cast<float>(c);
        }
    };
    float sx, cx, sy, cy, sz, cz;
    // Euler(0, 90, 0) has hy = 0.785, so sy and cy are 0.707 while the other sines are 0 and
    // cosines 1; the product is (0, 0.707, 0, 0.707).
    sinCos(hx, sx, cx);
    sinCos(hy, sy, cy);
    sinCos(hz, sz, cz);
    // A product of unit quaternions is a unit quaternion: its length is 1 up to float rounding,
    // so no normalization is needed.
    return Quaternion{cy * sx * cz + sy * cx * sz, sy * cx * cz - cy * sx * sz, cy * cx * sz - sy * sx * cz,
                      cy * cx * cz + sy * sx * sz};
}

}  // namespace engine
