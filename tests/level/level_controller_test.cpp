// The persistent sound holder, the progress fraction and the find-or-create look-up of the
// level's singletons.
#include <gtest/gtest.h>

#include "engine/audio_clip.h"
#include "engine/audio_source.h"
#include "engine/game_object.h"
#include "engine/scene_manager.h"
#include "level/game_manager.h"
#include "level/map_controller.h"
#include "level/sound_manager.h"
#include "tests/level/level_test_support.h"

namespace starhop {
namespace {

class SoundHolder : public leveltest::LevelTest {
protected:
    // Song ids run from 0 to 4 and match the positions in the list, so 9 is certain to be unknown.
    // The clips are silent and built in memory, which spares the tests any audio files.
    static std::shared_ptr<const DataSong> Catalogue() {
        auto catalogue = std::make_shared<DataSong>();
        for (int i = 0; i < 5; ++i) {
            Song song;
            song.id = i;
            song.s_Name = "Song " + std::to_string(i);
            song.audioClip = engine::AudioClip::Silent("clip" + std::to_string(i), 1.0F, 8000, 1);
            catalogue->songs.push_back(song);
        }
        return catalogue;
    }
    static SoundManager& Holder(const char* name) {
        // The scope lasts until the function returns, so both components are added and their
        // fields filled while it is still open.
        engine::World::BuildScope scope;
        engine::GameObject& object = engine::GameObject::Create(name);
        auto& player = object.AddComponent<engine::AudioSource>();
        auto& sound = object.AddComponent<SoundManager>();
        sound.dataSong = Catalogue();
        sound.music = engine::Handle<engine::AudioSource>(&player);
        return sound;
    }
};

// PlayMusic compares the requested id with idOldPlaying, and StopMusic leaves that id alone.
// Asking for 3 again after a stop therefore starts nothing, while 1 differs and plays.
TEST_F(SoundHolder, TheSameSongTwiceIsIgnoredEvenAfterAStop) {
    SoundManager& sound = Holder("Sound");
    engine::AudioSource& music = *sound.music.Get();
    sound.PlayMusic(3, true);
    EXPECT_TRUE(music.isPlaying());
    EXPECT_TRUE(music.loop());
    sound.StopMusic();
    sound.PlayMusic(3, true);
    EXPECT_FALSE(music.isPlaying()) << "3 is still the song played last";
    EXPECT_EQ(sound.idOldPlaying, 3);
    sound.PlayMusic(1, false);
    EXPECT_TRUE(music.isPlaying());
    EXPECT_EQ(music.clip()->name, "clip1");
    sound.PlayMusic(9, false);
    EXPECT_EQ(sound.idOldPlaying, 1) << "a song outside the catalogue changes nothing";
}

TEST_F(SoundHolder, TheFirstHolderStaysInChargeAcrossScenes) {
    engine::SceneManager::Register("A", 0, [] { Holder("First"); });
    engine::SceneManager::Register("B", 1, [] { Holder("Second"); });
    engine::SceneManager::LoadScene(0);
    Frames(1);
    // Kept as a raw pointer across the next load on purpose: the first holder must survive the
    // scene change for the comparison below to hold.
    SoundManager* first = SoundManager::Instance();
    ASSERT_NE(first, nullptr);
    engine::SceneManager::LoadScene(1);
    Frames(2);
    EXPECT_EQ(SoundManager::Instance(), first);
    EXPECT_EQ(first->gameObject().name(), "First");
    // Only the extra SoundManager goes; its GameObject and the rest of what it carries remain in
    // scene B.
    engine::GameObject* second = engine::GameObject::Find("Second");
    ASSERT_NE(second, nullptr) << "the newcomer's object stays";
    EXPECT_EQ(second->GetComponent<SoundManager>(), nullptr) << "its holder component is removed";
}

TEST_F(SoundHolder, PauseAndStopWithoutAPlayerDoNothing) {
    engine::GameObject& object = engine::GameObject::Create("Bare");
    // No AudioSource is assigned to music here, so each call has to check the handle before using
    // it. The id stays at -1, its value before any song has played.
    SoundManager& sound = object.AddComponent<SoundManager>();
    sound.PauseMusic();
    sound.UnPauseMusic();
    sound.StopMusic();
    EXPECT_EQ(sound.idOldPlaying, -1);
}

using LevelController = leveltest::LevelTest;

TEST_F(LevelController, ProgressIsTheWholePercentAsAFraction) {
    MapController& map = MapController::Instance();
    EXPECT_EQ(map.gameObject().name(), "MapController") << "created on first use when the scene has none";
    // The percentage is cut to a whole number before the division: 99.9 becomes 99 and then 0.99.
    // Rounding would show a full 1.0 before the level is finished.
    map.percentGame = 99.9F;
    EXPECT_FLOAT_EQ(GameManager::Instance().PercentComplete(), 0.99F);
    map.percentGame = 100;
    EXPECT_FLOAT_EQ(GameManager::Instance().PercentComplete(), 1.0F);
}

// The thresholds 0.3, 0.5 and 0.9 are inclusive. They need comparing as floats: 0.9F is slightly
// less than the double 0.9, so a comparison against the double would give 2 stars instead of 3.
TEST(Rank, StarsTheResultPanelReveals) {
    EXPECT_EQ(GameManager::RankForFill(0.29F), 0);
    EXPECT_EQ(GameManager::RankForFill(0.3F), 1);
    EXPECT_EQ(GameManager::RankForFill(0.5F), 2);
    EXPECT_EQ(GameManager::RankForFill(0.89F), 2);
    EXPECT_EQ(GameManager::RankForFill(0.9F), 3);
    EXPECT_EQ(GameManager::RankForFill(1.0F), 3);
}

}  // namespace
}  // namespace starhop
