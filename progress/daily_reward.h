#pragma once
// The daily reward: diamonds once a local calendar day, more for each day of an unbroken streak.
// A claim is for the local day it is made on and lasts until that day's end as it was where it
// was claimed, so neither a new time zone nor a clock set back gives a second claim before that
// moment and the calendar's next day. Crossing time zones never breaks a streak: the next claim
// continues it when it comes on the next local day or before the end of the day after the claimed
// one. The claim and its diamonds are stored in one commit.
#include <cstdint>

#include "progress/economy.h"
#include "progress/wall_clock.h"

namespace starhop {

struct DailyRewardStatus {
    bool claimable = false;
    int streak = 1;    // the day of the streak a claim now would be (or the last claim was)
    int diamonds = 0;  // what a claim now would give
};

class DailyReward {
public:
    [[nodiscard]] static DailyRewardStatus Status(const Economy& economy, const WallTime& now);
    // The diamonds given, or 0 when the reward is not due (or could not be stored).
    static int Claim(const Economy& economy, const WallTime& now);
};

}  // namespace starhop
