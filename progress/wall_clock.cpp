/*
 * Turns a universal time and an offset into a local calendar day, and a day back into the
 * universal second at which it ends.
 */
#include "progress/wall_clock.h"

#include <ctime>

namespace starhop {

namespace {
constexpr std::int64_t kDay = 86400;

// Rounds down where C++ division truncates towards zero: -1 over 86400 gives day -1, not 0.
std::int64_t FloorDiv(std::int64_t a, std::int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }
}  // namespace

std::int64_t WallTime::LocalDay() const { return FloorDiv(utcSeconds + utcOffsetSeconds, kDay); }

std::int64_t WallTime::EndOfLocalDay(std::int64_t day) const { return (day + 1) * kDay - utcOffsetSeconds; }

WallTime WallClockNow() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return {static_cast<std::int64_t>(now), static_cast<int>(local.tm_gmtoff)};
}

}  // namespace starhop
