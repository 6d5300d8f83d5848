// The game's own sound effects and the stored music and effects volumes.
#include <gtest/gtest.h>

#include "tests/game/game_fixture.h"

#include "engine/audio_source.h"
#include "engine/game_object.h"
#include "engine/player_prefs.h"
#include "game/startup_objects.h"
#include "level/music_manager.h"
#include "level/sound_manager.h"

namespace starhop {
namespace {

// Puts a sound manager with an empty song catalogue on top of the game-world fixture. SetUp runs
// one tick before it reads holder_, and the tests reach the effect and music players through that
// pointer. The volume setters are static, so a test calls them on the class and checks the result
// on the holder's players.
class SoundEffects : public testing::GameWorldTest {
protected:
    void SetUp() override {
        testing::GameWorldTest::SetUp();
        EnsureSoundManager(std::make_shared<const DataSong>());
        engine::FrameLoop::Tick();
        holder_ = SoundManager::Instance();
        ASSERT_NE(holder_, nullptr);
    }
    SoundManager* holder_ = nullptr;
};

TEST_F(SoundEffects, EveryEffectHasItsOwnShortClipAndPlaysOnRequest) {
    for (std::size_t i = 0; i < kSoundEffectCount; ++i) {
        SCOPED_TRACE(kSoundEffectFiles[i]);
        const engine::AudioSource* player = holder_->effects[i].Get();
        ASSERT_NE(player, nullptr);
        ASSERT_TRUE(player->clip());
        EXPECT_FALSE(player->clip()->samples.empty()) << "decoded once, so playing costs nothing";
        EXPECT_GT(player->clip()->length(), 0.05F);
        EXPECT_LT(player->clip()->length(), 1.0F);
    }
    const engine::AudioSource& perfect = *holder_->effects[static_cast<std::size_t>(SoundEffect::Perfect)].Get();
    SoundManager::PlayEffect(SoundEffect::Perfect);
    EXPECT_TRUE(perfect.isPlaying());
    EXPECT_FALSE(holder_->effects[static_cast<std::size_t>(SoundEffect::Good)].Get()->isPlaying());
    // The loop above bounds every clip below one second, and sixty frames have to be enough to run
    // past the end of this one.
    for (int frame = 0; frame < 60; ++frame) engine::FrameLoop::Tick();
    EXPECT_FALSE(perfect.isPlaying()) << "an effect plays once";
}

TEST_F(SoundEffects, MusicAndEffectsVolumesAreStoredClampedAndApplied) {
    // Has to come before the setters, since it checks the volumes that apply until one is chosen.
    EXPECT_FLOAT_EQ(SoundManager::MusicVolume(), 1.0F);
    EXPECT_FLOAT_EQ(SoundManager::EffectsVolume(), 1.0F);
    SoundManager::SetEffectsVolume(0.25F);
    // Above the range: 7.0 is stored as 1.0, while 0.25 lies within it and is stored unchanged.
    SoundManager::SetMusicVolume(7.0F);
    EXPECT_FLOAT_EQ(engine::PlayerPrefs::GetFloat("EffectsVolume"), 0.25F);
    EXPECT_FLOAT_EQ(engine::PlayerPrefs::GetFloat("MusicVolume"), 1.0F);
    for (const auto& effect : holder_->effects) EXPECT_FLOAT_EQ(effect.Get()->volume(), 0.25F);
    // Below the range: -1.0 reaches the music player as 0.0.
    SoundManager::SetMusicVolume(-1.0F);
    EXPECT_FLOAT_EQ(holder_->music.Get()->volume(), 0.0F);

    // A level's music player takes the stored volume with its song and follows a change.
    SoundManager::SetMusicVolume(0.4F);
    // Declared outside the scope because the object is still needed after the scope has closed.
    engine::GameObject* level = nullptr;
    {
        engine::World::BuildScope scope;
        level = &engine::GameObject::Create("MusicManager");
        level->AddComponent<engine::AudioSource>();
        level->AddComponent<MusicManager>();
    }
    engine::FrameLoop::Tick();
    MusicManager& music = *level->GetComponent<MusicManager>();
    music.SetSongClip(engine::AudioClip::Silent("song", 1.0F, 8000, 1));
    EXPECT_FLOAT_EQ(music.audioSource.Get()->volume(), 0.4F);
    // No second SetSongClip follows, so the setter itself has to reach both the level's player and
    // the holder's.
    SoundManager::SetMusicVolume(0.7F);
    EXPECT_FLOAT_EQ(music.audioSource.Get()->volume(), 0.7F);
    EXPECT_FLOAT_EQ(holder_->music.Get()->volume(), 0.7F);
}

}  // namespace
}  // namespace starhop
