/*
 * Checks how song progress and the first-run flag are laid out in PlayerPrefs. Values go in
 * through the controller and are read back both through it and by raw key, because the key texts
 * and encodings decide whether progress that is already stored can still be found. Some tests
 * write a raw value first, to show how the getters treat input that the setters were not given.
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
        // Binding follows the base SetUp because the folder comes from the base fixture; if it
        // fails, the assertion keeps the test body from running.
        ASSERT_TRUE(engine::PlayerPrefs::Bind(folder_ / "prefs.db"));
    }
};

TEST_F(PlayerProgressTest, FreshInstallReadsDefaults) {
    EXPECT_EQ(PlayerProgressController::MusicPlay(), 0);
    // With nothing stored the flag reads true, so a missing value counts as a first run.
    EXPECT_TRUE(PlayerProgressController::firtApp());
    EXPECT_EQ(PlayerProgressController::getHigScoreMusic(4), 0);
    EXPECT_EQ(PlayerProgressController::getRankMusic(4), 0);
    EXPECT_FALSE(PlayerProgressController::getLikeMusic(4));
    EXPECT_EQ(PlayerProgressController::getTypeMusic(4), TypeSong::Default);
}

TEST_F(PlayerProgressTest, KeysAreThePrefixFollowedByTheNumber) {
    PlayerProgressController::setHigScoreMusic(10, 77);
    // A negative number keeps its sign in the key: rank and -2 give "rank-2".
    PlayerProgressController::setRankMusic(-2, 3);
    PlayerProgressController::setLikeMusic(7, 1);
    PlayerProgressController::setTypeMusic(0, TypeSong::Ad);
    PlayerProgressController::SetMusicPlay(5);
    PlayerProgressController::setFirtApp(1);
    EXPECT_EQ(engine::PlayerPrefs::GetInt("HigScore10"), 77);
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
    // Currency_Soft is stored under its own name, yet the getter tells Ad from everything else and
    // answers Default.
    PlayerProgressController::setTypeMusic(3, TypeSong::Currency_Soft);
    EXPECT_EQ(engine::PlayerPrefs::GetString("typeSong3"), "Currency_Soft");
    EXPECT_EQ(PlayerProgressController::getTypeMusic(3), TypeSong::Default);
    // The comparison is case-sensitive, so lower-case text does not count as Ad.
    engine::PlayerPrefs::SetString("typeSong3", "ad");
    EXPECT_EQ(PlayerProgressController::getTypeMusic(3), TypeSong::Default);
}

TEST_F(PlayerProgressTest, FlagEncodingsTestSignNotEquality) {
    // The two flags run in opposite directions: -1 reads as a first run and 1 does not, while a
    // like reads true for 5 and false for 0.
    PlayerProgressController::setFirtApp(-1);
    EXPECT_TRUE(PlayerProgressController::firtApp());
    PlayerProgressController::setFirtApp(1);
    EXPECT_FALSE(PlayerProgressController::firtApp());
    engine::PlayerPrefs::SetInt("Like7", 5);
    EXPECT_TRUE(PlayerProgressController::getLikeMusic(7));
    PlayerProgressController::setLikeMusic(7, 0);
    EXPECT_FALSE(PlayerProgressController::getLikeMusic(7));
}

}  // namespace
}  // namespace starhop
