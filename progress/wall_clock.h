#pragma once
// The moment as the daily reward sees it: the universal time and the device's offset from it,
// which changes with time zones and daylight saving. Tests pass moments of their own.
#include <cstdint>

namespace starhop {

struct WallTime {
    std::int64_t utcSeconds = 0;
    int utcOffsetSeconds = 0;  // local time minus universal time

    // The local calendar day, counted from 1970-01-01.
    [[nodiscard]] std::int64_t LocalDay() const;
    // The universal second at which local day `day` ends at this moment's offset.
    [[nodiscard]] std::int64_t EndOfLocalDay(std::int64_t day) const;
};

// Now, from the system clock and the local time zone.
[[nodiscard]] WallTime WallClockNow();

}  // namespace starhop
