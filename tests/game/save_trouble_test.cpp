// The game on a data folder whose disk fills up while it runs: every choice is still read back,
// the player is told once that progress cannot be saved, and the choices reach the disk when
// it takes writes again.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "tests/game/game_fixture.h"

#include "engine/game_object.h"
#include "engine/scene_manager.h"
#include "engine/settings_store.h"
#include "engine/ui_layout.h"
#include "engine/ui_text.h"
#include "game/save_trouble_notice.h"
#include "screens/player_progress_controller.h"
#include "screens/scene_flow.h"
#include "services/privacy_consent.h"
#include "tests/support/faulty_sqlite_vfs.h"

namespace starhop {
namespace {

using engine::testing::FaultySqliteVfs;

class SaveTrouble : public testing::GameWorldTest {
protected:
    static int Notices() {
        int count = 0;
        for (const auto& object : engine::World::Objects()) count += object->name() == "SaveTroubleNotice" ? 1 : 0;
        return count;
    }
};

TEST_F(SaveTrouble, AFullDiskKeepsTheChoicesTellsThePlayerOnceAndSavesThemLater) {
    FaultySqliteVfs disk;
    // Closed before the faulty file system goes, whichever way the test ends.
    struct CloseStore {
        ~CloseStore() {
            engine::FrameLoop::Shutdown();
            engine::PlayerPrefs::Reset();
        }
    } closeStore;
    const std::filesystem::path file = folder_ / "through-faulty-disk.db";
    ASSERT_TRUE(engine::PlayerPrefs::Bind(file));
    PrivacyConsent::Record(true, true);
    engine::PlayerPrefs::Store().SetRetryInterval(std::chrono::milliseconds(20));
    std::vector<Song> songs;
    for (int k = 0; k < 6; ++k) {
        songs.push_back({k, "Song " + std::to_string(k), "song.bin", k == 5 ? TypeSong::Ad : TypeSong::Default, "1#2#3",
                         0.5F, "", nullptr});
    }
    RegisterGame(std::move(songs));
    engine::PlayerPrefs::SetInt("landau", 1);
    ASSERT_TRUE(engine::FrameLoop::Boot());
    engine::FrameLoop::RunFrames(4 * 60);  // past the loading screen, on the song list
    ASSERT_EQ(engine::SceneManager::GetActiveScene().name, kListSongScene);
    EXPECT_EQ(Notices(), 0) << "nothing to tell while saving works";

    disk.SetMode(FaultySqliteVfs::Mode::Full);
    for (int song : {1, 3, 5}) {
        PlayerProgressController::SetMusicPlay(song);
        EXPECT_EQ(PlayerProgressController::MusicPlay(), song) << "the chosen song plays, not song 0";
    }
    PlayerProgressController::setTypeMusic(5, TypeSong::Default);  // unlocked by a video
    PlayerProgressController::setLikeMusic(2, 1);
    EXPECT_EQ(PlayerProgressController::getTypeMusic(5), TypeSong::Default);
    EXPECT_TRUE(PlayerProgressController::getLikeMusic(2));
    engine::FrameLoop::RunFrames(2);
    EXPECT_EQ(Notices(), 1);
    engine::GameObject* notice = engine::GameObject::Find("SaveTroubleNotice");
    ASSERT_NE(notice, nullptr);
    const engine::GameObject* title = engine::FindWidget(*notice, "Band/Title");
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->GetComponent<engine::Text>()->text, SaveTroubleNotice::kTitle);

    PlayerProgressController::setLikeMusic(4, 1);  // still failing: no second note
    engine::FrameLoop::RunFrames(static_cast<int>(SaveTroubleNotice::kShownSeconds * 60) + 10);
    EXPECT_EQ(Notices(), 0) << "the note goes after a few seconds";
    PlayerProgressController::setLikeMusic(4, 0);
    engine::FrameLoop::RunFrames(5);
    EXPECT_EQ(Notices(), 0) << "told once a run";

    disk.SetMode(FaultySqliteVfs::Mode::Healthy);
    for (int i = 0; i < 500 && engine::PlayerPrefs::Store().HasUnsavedChanges(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_FALSE(engine::PlayerPrefs::Store().HasUnsavedChanges());
    engine::SettingsStore reader;
    ASSERT_TRUE(reader.Open(file));
    EXPECT_EQ(reader.GetInt("musicplay"), 5);
    EXPECT_EQ(reader.GetString("typeSong5"), "Default");
    EXPECT_EQ(reader.GetInt("Like2"), 1);
    EXPECT_EQ(reader.GetInt("Like4"), 0);
}

}  // namespace
}  // namespace starhop
