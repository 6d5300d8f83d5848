/*
 * Checks what the loading screen does before it hands over: it waits three seconds, brings the
 * stored unlock kinds and the selected song into line with the catalogue, and chooses between the
 * first song's level and the song list. Each test prepares preferences, calls Boot() to load scene
 * 0, lets 3.1 seconds pass and reads the active scene and the preferences. The key "landau" marks
 * that the first launch is over; tests that set it expect the song list.
 */
#include "screens/loadding.h"

#include <gtest/gtest.h>

#include "engine/dropped_files.h"
#include "engine/player_prefs.h"
#include "screens/player_progress_controller.h"
#include "screens/scene_flow.h"
#include "tests/screens/screens_fixture.h"

namespace starhop {
namespace {

// The first scene with the loading screen, the song list (1) and the level (2) as empty scenes,
// and a catalogue of three songs, the middle one unlocked by a video, numbered wrongly.
class LoaddingTest : public testing::ScreensTest {
protected:
    void SetUp() override {
        ScreensTest::SetUp();
        // The loading screen is the one real scene here. The other two have empty builders and
        // serve as destinations recognised by name.
        engine::SceneManager::Register(kLoadingScene, 0,
                                       [] { engine::GameObject::Create("Loadding").AddComponent<Loadding>(); });
        engine::SceneManager::Register(kListSongScene, 1, [] {});
        engine::SceneManager::Register(kLevelScene, 2, [] {});
        auto data = std::make_shared<DataSong>();
        for (const TypeSong kind : {TypeSong::Default, TypeSong::Ad, TypeSong::Default}) {
            Song song;
            // The same wrong number for all three songs, so that the renumbering to 0, 1 and 2 can
            // be seen.
            song.id = 7;
            song.typeSong = kind;
            data->songs.push_back(song);
        }
        Catalogue(0).dataSong = data;
    }
    static std::string Active() { return engine::SceneManager::GetActiveScene().name; }
    static void Boot() {
        engine::SceneManager::LoadScene(0);
        // The frame completes the scene change, so the wait of the loading screen starts from
        // here.
        Frames(1);
    }
};

TEST_F(LoaddingTest, FreshInstallOpensTheFirstSongsLevelAfterThreeSeconds) {
    Boot();
    Seconds(2.9);
    EXPECT_EQ(Active(), "Loading");
    // The kind of song 1 stands for the whole update, which has to come after the wait and not at
    // the start.
    EXPECT_FALSE(engine::PlayerPrefs::HasKey("typeSong1")) << "nothing is reset before the wait ends";
    Seconds(0.2);
    EXPECT_EQ(Active(), "MainGameTheme1");
    // Song 0 is also what a missing key would suggest, so the default of -1 proves that the number
    // was written.
    EXPECT_EQ(engine::PlayerPrefs::GetInt("musicplay", -1), 0);
    EXPECT_EQ(engine::PlayerPrefs::GetInt("firtApp"), 1);
    EXPECT_EQ(engine::PlayerPrefs::GetInt("landau"), 1);
    EXPECT_EQ(engine::PlayerPrefs::GetString("typeSong0"), "Default");
    EXPECT_EQ(engine::PlayerPrefs::GetString("typeSong1"), "Ad");
    EXPECT_EQ(engine::PlayerPrefs::GetString("typeSong2"), "Default");
    const DataSong& songs = *SoundManager::Instance()->dataSong;
    // After loading, a song's number equals its position in the catalogue, which other code uses
    // as the song's index.
    for (std::size_t i = 0; i < songs.songs.size(); ++i) EXPECT_EQ(songs.songs[i].id, static_cast<int>(i));
}

// Files to import wait on the song list, where they are imported, even on a first launch.
TEST_F(LoaddingTest, AFirstLaunchWithFilesToImportOpensTheSongList) {
    // Queued before the boot, as when the program is started with a file.
    engine::AddDroppedFile("/music/mine.ogg");
    Boot();
    Seconds(3.1);
    EXPECT_EQ(Active(), "ListSong");
    // One file still in the queue shows that the loading screen looked at the queue without
    // emptying it.
    EXPECT_EQ(engine::TakeDroppedFiles().size(), 1U) << "the song list takes them";
    EXPECT_FALSE(engine::PlayerPrefs::HasKey("landau")) << "the first song still waits for the next launch";
}

TEST_F(LoaddingTest, AnUnlockThePlayerEarnedLastsAcrossALaunchAndTheSongListOpens) {
    engine::PlayerPrefs::SetInt("landau", 1);
    engine::PlayerPrefs::SetInt("firtApp", 1);
    PlayerProgressController::SetMusicPlay(2);
    // The catalogue still lists song 1 as Ad. The stored Default has to win over it, or the player
    // would lose the unlock at every launch.
    PlayerProgressController::setTypeMusic(1, TypeSong::Default);  // unlocked by a video last time
    Boot();
    Seconds(3.1);
    EXPECT_EQ(Active(), "ListSong");
    EXPECT_EQ(PlayerProgressController::getTypeMusic(1), TypeSong::Default);
    EXPECT_EQ(PlayerProgressController::MusicPlay(), 2) << "the selected song is kept";
}

// The catalogue's kind is stored unless it is Ad and the stored kind is already something other
// than Ad. A lock can therefore be lifted by the catalogue but never put back on a song the player
// has opened.
TEST_F(LoaddingTest, EachLaunchTakesNewKindsFromTheCatalogueButKeepsWhatThePlayerUnlocked) {
    struct Case {
        TypeSong listed;
        const char* storedBefore;  // nullptr: never stored
        const char* storedAfter;
    };
    const Case cases[] = {
        {TypeSong::Ad, nullptr, "Ad"},                     // a new locked song
        {TypeSong::Ad, "Ad", "Ad"},                        // still locked
        {TypeSong::Ad, "Default", "Default"},              // unlocked by a video: kept
        {TypeSong::Ad, "Currency_Soft", "Currency_Soft"},  // reads as unlocked: kept
        {TypeSong::Default, "Ad", "Default"},              // the catalogue lifted the lock
        {TypeSong::Default, nullptr, "Default"},           // a new free song
        {TypeSong::Currency_Soft, nullptr, "Currency_Soft"},
    };
    engine::PlayerPrefs::SetInt("landau", 1);
    for (const Case& c : cases) {
        const std::string label = std::string(TypeSongName(c.listed)) + " / " + (c.storedBefore ? c.storedBefore : "-");
        // Works on a copy of the catalogue in use, changes song 1 in it and then swaps it in, so
        // the other songs stay the same from case to case.
        auto data = std::make_shared<DataSong>(*SoundManager::Instance()->dataSong);
        data->songs[1].typeSong = c.listed;
        SoundManager::Instance()->dataSong = data;
        // Preferences last through the whole loop; without the deletion a "never stored" case
        // would start with the result of the case before.
        engine::PlayerPrefs::DeleteKey("typeSong1");
        if (c.storedBefore != nullptr) engine::PlayerPrefs::SetString("typeSong1", c.storedBefore);
        // The second launch starts from what the first one stored, which shows that the outcome is
        // stable and does not drift with repeated launches.
        for (int launch = 0; launch < 2; ++launch) {
            Boot();
            Seconds(3.1);
            EXPECT_EQ(engine::PlayerPrefs::GetString("typeSong1"), c.storedAfter) << label << ", launch " << launch;
        }
    }
}

TEST_F(LoaddingTest, AStoredSongOutsideTheCatalogueGoesBackToTheFirstSong) {
    engine::PlayerPrefs::SetInt("landau", 1);
    // The valid songs are 0 to 2: 3 is the first number past the end, 7 lies well beyond it and -1
    // lies below the range.
    for (const int stored : {7, 3, -1}) {
        PlayerProgressController::SetMusicPlay(stored);
        // A new capture for each round, opened before the boot so that it covers the whole
        // loading.
        engine::LogCapture log;
        Boot();
        Seconds(3.1);
        EXPECT_EQ(PlayerProgressController::MusicPlay(), 0) << stored;
        EXPECT_TRUE(log.Contains("stored song " + std::to_string(stored) +
                                 " is not in the catalogue (3 songs); song 0 is selected"))
            << stored;
    }
}

TEST_F(LoaddingTest, WithoutACatalogueTheNextSceneStillOpens) {
    engine::PlayerPrefs::SetInt("landau", 1);
    // The sound manager holds the catalogue, so removing its object leaves the loading screen with
    // nothing to compare. It has to log this and go on to the next scene.
    engine::Destroy(SoundManager::Instance()->gameObject());
    engine::LogCapture log;
    Boot();
    Seconds(3.1);
    EXPECT_EQ(Active(), "ListSong");
    EXPECT_TRUE(log.Contains("unlock kinds: no song catalogue to reset them from"));
}

}  // namespace
}  // namespace starhop
