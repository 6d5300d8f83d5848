/*
 * Derives the day's song from the local day number alone, so no choice of song is stored, and pays
 * for a good enough run once.
 */
#include "progress/daily_challenge.h"

#include "engine/player_prefs.h"
#include "progress/wallet.h"

namespace starhop {

namespace {
constexpr const char* kDoneKey = "dailyChallengeDay";

// A fixed mix of the day number, so neighbouring days get unrelated songs.
std::uint64_t Mix(std::uint64_t x) {
    // The products wrap modulo 2^64. Changing a step would give days different songs.
    x ^= x >> 33U;
    x *= 0xff51afd7ed558ccdULL;
    x ^= x >> 33U;
    x *= 0xc4ceb9fe1a85ec53ULL;
    x ^= x >> 33U;
    return x;
}
}  // namespace

int DailyChallenge::SongFor(std::int64_t localDay, int songCount) {
    if (songCount <= 0) return -1;
    // The unsigned remainder keeps the index within 0 to songCount - 1; another songCount can
    // change the day's song.
    return static_cast<int>(Mix(static_cast<std::uint64_t>(localDay)) % static_cast<std::uint64_t>(songCount));
}

bool DailyChallenge::DoneToday(const WallTime& now) {
    // With >=, a clock set back to an earlier day still finds the challenge done.
    return engine::PlayerPrefs::HasKey(kDoneKey) && engine::PlayerPrefs::GetInt(kDoneKey) >= now.LocalDay();
}

int DailyChallenge::OfferRun(const Economy& economy, const WallTime& now, int songCount, int song, int stars) {
    if (DoneToday(now) || song != SongFor(now.LocalDay(), songCount) || stars < economy.dailyChallenge.stars) return 0;
    const int reward = economy.dailyChallenge.reward;
    return Wallet::Earn(reward, {{kDoneKey, static_cast<int>(now.LocalDay())}}) ? reward : 0;
}

}  // namespace starhop
