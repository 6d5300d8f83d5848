#include "engine/portable_math.h"

#include <cmath>

namespace engine::portable {

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kHalfPi = 1.57079632679489661923;
constexpr double kQuarterPi = 0.78539816339744830962;
// pi/2 split so that q * kHalfPiHigh is exact for the quotients a game meets (|q| < 2^20).
constexpr double kHalfPiHigh = 1.57079632673412561417e+00;
constexpr double kHalfPiLow = 6.07710050650619224932e-11;

// Taylor series on |x| <= pi/4, good to about 1e-16 there.
double SinKernel(double x) {
    const double x2 = x * x;
    double sum = 1.0 / 355687428096000.0;  // 1/17!
    sum = 1.0 / 1307674368000.0 - x2 * sum;
    sum = 1.0 / 6227020800.0 - x2 * sum;
    sum = 1.0 / 39916800.0 - x2 * sum;
    sum = 1.0 / 362880.0 - x2 * sum;
    sum = 1.0 / 5040.0 - x2 * sum;
    sum = 1.0 / 120.0 - x2 * sum;
    sum = 1.0 / 6.0 - x2 * sum;
    return x - x * x2 * sum;
}

double CosKernel(double x) {
    const double x2 = x * x;
    double sum = 1.0 / 20922789888000.0;  // 1/16!
    sum = 1.0 / 87178291200.0 - x2 * sum;
    sum = 1.0 / 479001600.0 - x2 * sum;
    sum = 1.0 / 3628800.0 - x2 * sum;
    sum = 1.0 / 40320.0 - x2 * sum;
    sum = 1.0 / 720.0 - x2 * sum;
    sum = 1.0 / 24.0 - x2 * sum;
    sum = 0.5 - x2 * sum;
    return 1.0 - x2 * sum;
}

// atan on |x| <= tan(pi/16) ~ 0.199: the odd series to x^23.
double AtanKernel(double x) {
    const double x2 = x * x;
    double sum = 1.0 / 23.0;
    for (int n = 21; n >= 1; n -= 2) sum = 1.0 / n - x2 * sum;
    return x * sum;
}

// atan for x >= 0.
double AtanPositive(double x) {
    if (x > 1.0) return kHalfPi - AtanPositive(1.0 / x);
    double offset = 0;
    // tan(pi/8): above it, atan(x) = pi/4 + atan((x - 1) / (x + 1)).
    if (x > 0.41421356237309504880) {
        offset = kQuarterPi;
        x = (x - 1.0) / (x + 1.0);
    }
    // One halving: atan(x) = 2 atan(x / (1 + sqrt(1 + x^2))).
    const double half = x / (1.0 + std::sqrt(1.0 + x * x));
    return offset + 2.0 * AtanKernel(half);
}

}  // namespace

void SinCos(double radians, double& sine, double& cosine) {
    if (!std::isfinite(radians)) {
        sine = cosine = radians - radians;  // NaN
        return;
    }
    if (radians == 0) {  // keeps the sign of a zero
        sine = radians;
        cosine = 1;
        return;
    }
    const double quotient = std::nearbyint(radians / kHalfPi);
    const double r = (radians - quotient * kHalfPiHigh) - quotient * kHalfPiLow;
    const double s = SinKernel(r);
    const double c = CosKernel(r);
    // The quadrant, taken from the quotient's low two bits without overflow for huge angles.
    const double quarter = quotient - 4.0 * std::floor(quotient / 4.0);
    switch (static_cast<int>(quarter)) {
        case 0: sine = s, cosine = c; break;
        case 1: sine = c, cosine = -s; break;
        case 2: sine = -s, cosine = -c; break;
        default: sine = -c, cosine = s; break;
    }
}

double Sin(double radians) {
    double s = 0;
    double c = 0;
    SinCos(radians, s, c);
    return s;
}

double Cos(double radians) {
    double s = 0;
    double c = 0;
    SinCos(radians, s, c);
    return c;
}

double Atan2(double y, double x) {
    if (std::isnan(x) || std::isnan(y)) return x + y;
    if (y == 0) {
        // Keeps the signs of zero the way atan2 does: +-0 to the right, +-pi to the left.
        if (std::signbit(x)) return std::copysign(kPi, y);
        return y;
    }
    if (x == 0) return std::copysign(kHalfPi, y);
    if (std::isinf(x) || std::isinf(y)) {
        if (std::isinf(x) && std::isinf(y)) return std::copysign(std::signbit(x) ? 3 * kQuarterPi : kQuarterPi, y);
        if (std::isinf(y)) return std::copysign(kHalfPi, y);
        return std::signbit(x) ? std::copysign(kPi, y) : std::copysign(0.0, y);
    }
    const double angle = AtanPositive(std::fabs(y / x));
    if (x > 0) return std::copysign(angle, y);
    return std::copysign(kPi - angle, y);
}

double Asin(double x) {
    if (std::isnan(x)) return x;
    if (x >= 1.0) return kHalfPi;
    if (x <= -1.0) return -kHalfPi;
    return Atan2(x, std::sqrt((1.0 - x) * (1.0 + x)));
}

}  // namespace engine::portable
