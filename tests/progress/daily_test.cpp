#include <gtest/gtest.h>

#include <string>

#include "engine/player_prefs.h"
#include "progress/daily_challenge.h"
#include "progress/daily_reward.h"
#include "progress/wallet.h"
#include "tests/support/engine_test.h"

namespace starhop {
namespace {

// Local day `day`, hh:mm on the clock of a place `offsetHours` from universal time.
WallTime At(std::int64_t day, int hh, int mm, double offsetHours) {
    const auto offset = static_cast<int>(offsetHours * 3600);
    return {day * 86400 + hh * 3600 + mm * 60 - offset, offset};
}

class DailyTest : public engine::testing::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        ASSERT_TRUE(engine::PlayerPrefs::Bind(folder_ / "prefs.db"));
        economy_.skins = {{"Classic", "CLASSIC", 0, {}, 0, 0}};
        economy_.worlds = {{"Theme1", "CITY", 0, {}, 0, 0}};
        economy_.dailyReward = {10, 15, 20};
    }
    Economy economy_;
};

TEST_F(DailyTest, TheRewardGrowsOverAStreakAndComesOnceADay) {
    constexpr std::int64_t d = 20000;
    struct Step {
        const char* what;
        WallTime now;
        int diamonds;  // what a claim gives
    };
    const Step steps[] = {
        {"first claim", At(d, 9, 0, 1), 10},
        {"same day again", At(d, 23, 58, 1), 0},
        {"just past midnight", At(d + 1, 0, 1, 1), 15},
        {"the day after", At(d + 2, 18, 0, 1), 20},
        {"past the last day of the table", At(d + 3, 7, 0, 1), 20},
        {"a day missed", At(d + 5, 12, 0, 1), 10},
    };
    int balance = 0;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        EXPECT_EQ(DailyReward::Status(economy_, step.now).claimable, step.diamonds > 0);
        EXPECT_EQ(DailyReward::Claim(economy_, step.now), step.diamonds);
        balance += step.diamonds;
        EXPECT_EQ(Wallet::Balance(), balance);
        EXPECT_FALSE(DailyReward::Status(economy_, step.now).claimable);
    }
}

TEST_F(DailyTest, TimeZonesAndClockChangesGiveNoSecondClaimAndBreakNoStreak) {
    constexpr std::int64_t d = 20000;
    struct Step {
        const char* what;
        WallTime now;
        int diamonds;
    };
    const Step trips[][4] = {
        // Claimed at 20:00 five hours behind, then flown east: it is the next day there, but the
        // claimed day has not ended where it was claimed.
        {{"claim", At(d, 20, 0, -5), 10},
         {"landed nine hours ahead", At(d + 1, 10, 0, 9), 0},
         {"once the claimed day is over", At(d + 1, 14, 5, 9), 15},
         {"home again, same calendar day", At(d + 1, 9, 0, -5), 0}},
        // Over the date line eastwards a calendar day is skipped; the streak goes on.
        {{"claim", At(d, 22, 0, -10), 10},
         {"landed, two dates on", At(d + 2, 1, 0, 14), 15},
         {"that day again", At(d + 2, 23, 0, 14), 0},
         {"next day", At(d + 3, 8, 0, 14), 20}},
        // The clock set back a day after a claim: nothing until the claimed day has passed, and
        // the streak is kept.
        {{"claim", At(d + 1, 10, 0, 0), 10},
         {"clock a day back", At(d, 10, 0, 0), 0},
         {"clock right again, same day", At(d + 1, 18, 0, 0), 0},
         {"next day", At(d + 2, 8, 0, 0), 15}},
        // Summer time begins in the night: the next morning's claim is not held back.
        {{"claim late, winter time", At(d, 23, 30, 1), 10},
         {"just past midnight, summer time", At(d + 1, 0, 5, 2), 15},
         {"same day", At(d + 1, 23, 0, 2), 0},
         {"autumn: back an hour, next day", At(d + 2, 0, 30, 1), 20}},
    };
    for (const auto& trip : trips) {
        engine::PlayerPrefs::DeleteAll();
        for (const Step& step : trip) {
            SCOPED_TRACE(std::string(trip[0].what) + " / " + step.what);
            const int before = Wallet::Balance();
            EXPECT_EQ(DailyReward::Claim(economy_, step.now), step.diamonds);
            EXPECT_EQ(Wallet::Balance(), before + step.diamonds);
        }
    }
}

TEST_F(DailyTest, TheChallengeIsOneSongADayWonOnce) {
    constexpr std::int64_t d = 20000;
    const WallTime morning = At(d, 9, 0, 2);
    const int song = DailyChallenge::SongFor(d, 8);
    ASSERT_GE(song, 0);
    ASSERT_LT(song, 8);
    EXPECT_EQ(DailyChallenge::SongFor(d, 8), song);
    bool differs = false;
    for (std::int64_t day = d + 1; day < d + 8; ++day) differs = differs || DailyChallenge::SongFor(day, 8) != song;
    EXPECT_TRUE(differs) << "a week of the same song";
    EXPECT_EQ(DailyChallenge::SongFor(d, 0), -1);

    economy_.dailyChallenge = {2, 30};
    EXPECT_EQ(DailyChallenge::OfferRun(economy_, morning, 8, (song + 1) % 8, 3), 0) << "another song";
    EXPECT_EQ(DailyChallenge::OfferRun(economy_, morning, 8, song, 1), 0) << "too few stars";
    EXPECT_FALSE(DailyChallenge::DoneToday(morning));
    EXPECT_EQ(DailyChallenge::OfferRun(economy_, morning, 8, song, 2), 30);
    EXPECT_TRUE(DailyChallenge::DoneToday(morning));
    EXPECT_EQ(DailyChallenge::OfferRun(economy_, At(d, 22, 0, 2), 8, song, 3), 0) << "twice a day";
    EXPECT_EQ(Wallet::Balance(), 30);
    EXPECT_FALSE(DailyChallenge::DoneToday(At(d + 1, 9, 0, 2)));
}

}  // namespace
}  // namespace starhop
