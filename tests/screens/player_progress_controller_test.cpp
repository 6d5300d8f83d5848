/*
 * Checks how per-song progress is kept in PlayerPrefs: the text key each value lands under, what a
 * missing key reads as, how stored numbers turn into flags, and how finished runs become bests.
 * Each test starts from a store bound to a file in its own folder. Several write through the
 * controller and read PlayerPrefs directly, or the other way round, so the stored format is pinned
 * and not just the round trip. RecordRun returns its changes, and the test applies them with
 * SetAll before recording the next run.
 */
#include "screens/player_progress_controller.h"

#include <gtest/gtest.h>

#include "engine/player_prefs.h"
#include "tests/support/engine_test.h"

namespace starhop {
namespace {

class PlayerProgressTest : public engine::testing::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // A fatal failure in SetUp makes GoogleTest skip the test body, so no test runs on an
        // unbound store.
        ASSERT_TRUE(engine::PlayerPrefs::Bind(folder_ / "prefs.db"));
    }
};

TEST_F(PlayerProgressTest, FreshInstallReadsDefaults) {
    EXPECT_EQ(PlayerProgressController::MusicPlay(), 0);
    // True with nothing stored; it turns false once 1 is written, as the flag test below shows.
    EXPECT_TRUE(PlayerProgressController::firtApp());
    EXPECT_EQ(PlayerProgressController::getHigScoreMusic(4), 0);
    EXPECT_EQ(PlayerProgressController::getRankMusic(4), 0);
    EXPECT_FALSE(PlayerProgressController::getLikeMusic(4));
    EXPECT_EQ(PlayerProgressController::getTypeMusic(4), TypeSong::Default);
}

TEST_F(PlayerProgressTest, KeysAreThePrefixFollowedByTheNumber) {
    PlayerProgressController::setHigScoreMusic(10, 77);
    PlayerProgressController::setRankMusic(-2, 3);
    PlayerProgressController::setLikeMusic(7, 1);
    PlayerProgressController::setTypeMusic(0, TypeSong::Ad);
    PlayerProgressController::SetMusicPlay(5);
    PlayerProgressController::setFirtApp(1);
    EXPECT_EQ(engine::PlayerPrefs::GetInt("HigScore10"), 77);
    // The number is appended as plain decimal text without padding, and a minus sign is kept,
    // which gives "rank-2" below.
    EXPECT_FALSE(engine::PlayerPrefs::HasKey("HigScore010"));
    EXPECT_EQ(engine::PlayerPrefs::GetInt("rank-2"), 3);
    EXPECT_EQ(engine::PlayerPrefs::GetInt("Like7"), 1);
    EXPECT_EQ(engine::PlayerPrefs::GetString("typeSong0"), "Ad");
    EXPECT_EQ(engine::PlayerPrefs::GetInt("musicplay"), 5);
    EXPECT_EQ(engine::PlayerPrefs::GetInt("firtApp"), 1);
    EXPECT_EQ(PlayerProgressController::getHigScoreMusic(10), 77);
    EXPECT_EQ(PlayerProgressController::getRankMusic(-2), 3);
}

TEST_F(PlayerProgressTest, UnlockKindReadsAdOnlyForTheExactText) {
    PlayerProgressController::setTypeMusic(3, TypeSong::Ad);
    EXPECT_EQ(PlayerProgressController::getTypeMusic(3), TypeSong::Ad);
    // The write keeps the full name, but reading recognises "Ad" alone, so this value comes back
    // as Default.
    PlayerProgressController::setTypeMusic(3, TypeSong::Currency_Soft);
    EXPECT_EQ(engine::PlayerPrefs::GetString("typeSong3"), "Currency_Soft");
    EXPECT_EQ(PlayerProgressController::getTypeMusic(3), TypeSong::Default);
    engine::PlayerPrefs::SetString("typeSong3", "ad");
    EXPECT_EQ(PlayerProgressController::getTypeMusic(3), TypeSong::Default);
}

TEST_F(PlayerProgressTest, FlagEncodingsTestSignNotEquality) {
    PlayerProgressController::setFirtApp(-1);
    EXPECT_TRUE(PlayerProgressController::firtApp());
    PlayerProgressController::setFirtApp(1);
    EXPECT_FALSE(PlayerProgressController::firtApp());
    engine::PlayerPrefs::SetInt("Like7", 5);
    EXPECT_TRUE(PlayerProgressController::getLikeMusic(7));
    PlayerProgressController::setLikeMusic(7, 0);
    EXPECT_FALSE(PlayerProgressController::getLikeMusic(7));
}

TEST_F(PlayerProgressTest, BestsPerDifficultyNeverGoDown) {
    struct Run {
        const char* difficulty;
        int score;
        int rank;
        bool newBest;
        int bestBefore;
    };
    // The order of the rows matters, as each run is judged against what earlier rows stored. Easy
    // goes from 0 to 40, stays there after 30, then reaches 55. Hard has its own best, so 25 is a
    // new best although Easy already stands at 40.
    const Run runs[] = {
        {"Easy", 40, 2, true, 0},  {"Easy", 30, 3, false, 40}, {"Hard", 25, 1, true, 0},
        {"Easy", 55, 1, true, 40}, {"Hard", 20, 0, false, 25},
    };
    for (const Run& run : runs) {
        SCOPED_TRACE(std::string(run.difficulty) + " " + std::to_string(run.score));
        PlayerProgressController::RunRecord record =
            PlayerProgressController::RecordRun(3, run.difficulty, run.score, run.rank);
        EXPECT_EQ(record.newBest, run.newBest);
        EXPECT_EQ(record.best, run.bestBefore);
        ASSERT_TRUE(engine::PlayerPrefs::SetAll(record.changes));
    }
    EXPECT_EQ(PlayerProgressController::getHigScoreMusic(3, "Easy"), 55);
    // The 3 came with the 30-point run, which was no new best; the 55-point run brought only 1.
    EXPECT_EQ(PlayerProgressController::getRankMusic(3, "Easy"), 3) << "stars are kept apart from the score";
    EXPECT_EQ(PlayerProgressController::getHigScoreMusic(3, "Hard"), 25);
    EXPECT_EQ(PlayerProgressController::getRankMusic(3, "Hard"), 1);
    EXPECT_EQ(PlayerProgressController::getHigScoreMusic(3), 55) << "the song's best over every difficulty";
    EXPECT_EQ(PlayerProgressController::getRankMusic(3), 3);
    EXPECT_EQ(engine::PlayerPrefs::GetInt("HigScoreEasy3"), 55);
    EXPECT_EQ(PlayerProgressController::getPlayedOrder(3), 5);
    EXPECT_EQ(PlayerProgressController::getPlayedOrder(4), 0);
}

}  // namespace
}  // namespace starhop
