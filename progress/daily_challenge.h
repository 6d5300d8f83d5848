#pragma once
// One song challenge a local day: the day's song (the same for everyone on that calendar day)
// to finish with a number of stars, for diamonds, once a day.
#include <cstdint>

#include "progress/economy.h"
#include "progress/wall_clock.h"

namespace starhop {

class DailyChallenge {
public:
    // The catalogue index of the day's song among the first `songCount` songs; -1 when none.
    [[nodiscard]] static int SongFor(std::int64_t localDay, int songCount);
    [[nodiscard]] static bool DoneToday(const WallTime& now);
    // A run of `song` that reached `stars` on the day `now`: the diamonds it wins (stored with
    // the day's mark in one commit), or 0 when it is not the day's song, falls short or the
    // challenge is done already.
    static int OfferRun(const Economy& economy, const WallTime& now, int songCount, int song, int stars);
};

}  // namespace starhop
