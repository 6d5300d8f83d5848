/*
 * Decides whether the daily reward is due and which streak day it pays, from three stored ints:
 * the claimed local day, that day's end and the streak. Status only reads them. Claim runs Status
 * first and writes all three along with the diamonds, so they describe the same claim.
 */
#include "progress/daily_reward.h"

#include "engine/player_prefs.h"
#include "progress/wallet.h"

namespace starhop {

namespace {
constexpr const char* kDayKey = "dailyRewardDay";
constexpr const char* kEndKey = "dailyRewardEndMinute";  // universal minutes: fits an int for ages
constexpr const char* kStreakKey = "dailyRewardStreak";
constexpr std::int64_t kDay = 86400;
// A spring-forward night ends the claimed day an hour early in the new local time; the next day's
// claim is not held back for it.
constexpr std::int64_t kDaylightSlack = 3600;
}  // namespace

DailyRewardStatus DailyReward::Status(const Economy& economy, const WallTime& now) {
    DailyRewardStatus status;
    if (!engine::PlayerPrefs::HasKey(kDayKey)) {
        status.claimable = true;
        status.diamonds = economy.DailyRewardFor(1);
        return status;
    }
    const std::int64_t lastDay = engine::PlayerPrefs::GetInt(kDayKey);
    const std::int64_t lastEnd = static_cast<std::int64_t>(engine::PlayerPrefs::GetInt(kEndKey)) * 60;
    // Lifts a stored streak below 1 to day 1.
    const int lastStreak = std::max(engine::PlayerPrefs::GetInt(kStreakKey), 1);
    const std::int64_t today = now.LocalDay();
    // Both must hold. After an eastward flight the local date may turn hours before the claimed
    // day's end, and the claim then waits for that end, less the slack.
    status.claimable = today > lastDay && now.utcSeconds >= lastEnd - kDaylightSlack;
    if (!status.claimable) {
        status.streak = lastStreak;
        status.diamonds = economy.DailyRewardFor(lastStreak);
        return status;
    }
    // After a claim on day 100, day 101 continues the streak at any hour; day 102 does so only
    // within 86400 seconds of day 100's stored end.
    const bool continues = today == lastDay + 1 || now.utcSeconds < lastEnd + kDay;
    status.streak = continues ? lastStreak + 1 : 1;
    status.diamonds = economy.DailyRewardFor(status.streak);
    return status;
}

int DailyReward::Claim(const Economy& economy, const WallTime& now) {
    const DailyRewardStatus status = Status(economy, now);
    if (!status.claimable) return 0;
    const std::int64_t today = now.LocalDay();
    const std::int64_t endMinute = now.EndOfLocalDay(today) / 60;
    const bool stored = Wallet::Earn(
        status.diamonds,
        {{kDayKey, static_cast<int>(today)}, {kEndKey, static_cast<int>(endMinute)}, {kStreakKey, status.streak}});
    return stored ? status.diamonds : 0;
}

}  // namespace starhop
