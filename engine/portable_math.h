#pragma once
// Sine, cosine, arc tangent and arc sine built from +, -, *, / and sqrt alone, which IEEE 754 rounds
// the same on every machine. The C libraries' own functions differ in their last bits between
// builds (desktop, browser), and the level's simulation must come out identical on all of them so a
// score server can re-play a run and get the player's result to the point.
namespace engine::portable {

[[nodiscard]] double Sin(double radians);
[[nodiscard]] double Cos(double radians);
// Both at once, as rotations need them.
void SinCos(double radians, double& sine, double& cosine);
[[nodiscard]] double Atan2(double y, double x);
// Clamps its argument to [-1, 1].
[[nodiscard]] double Asin(double x);

[[nodiscard]] inline float Sin(float radians) { return static_cast<float>(Sin(static_cast<double>(radians))); }
[[nodiscard]] inline float Cos(float radians) { return static_cast<float>(Cos(static_cast<double>(radians))); }
[[nodiscard]] inline float Atan2(float y, float x) {
    return static_cast<float>(Atan2(static_cast<double>(y), static_cast<double>(x)));
}
[[nodiscard]] inline float Asin(float x) { return static_cast<float>(Asin(static_cast<double>(x))); }

}  // namespace engine::portable
