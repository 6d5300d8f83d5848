/*
 * Plays songs from the catalogue on one music player and effects on a player each, at volumes read
 * from the player's stored settings. Awake settles which holder is the live one. The static calls
 * look that holder up, while the music calls act on the object they are called on and do nothing
 * to the sound when its player is gone.
 */
#include "level/sound_manager.h"

#include "engine/game_object.h"
#include "engine/log.h"
#include "engine/player_prefs.h"
#include "level/music_manager.h"

namespace starhop {

namespace {
constexpr const char* kMusicVolumeKey = "MusicVolume";
constexpr const char* kEffectsVolumeKey = "EffectsVolume";

// The test is written so that NaN fails it and comes out as 0; 1.4 gives 1 and -0.2 gives 0.
float Clamped(float volume) { return volume >= 0.0F ? (volume <= 1.0F ? volume : 1.0F) : 0.0F; }
}  // namespace

void SoundManager::Awake() {
    if (Instance() == nullptr) {
        SetInstance(this);
        engine::DontDestroyOnLoad(transform().root().gameObject());
    } else if (Instance() != this) {
        engine::Destroy(*this);
    }
}

void SoundManager::PlayMusic(int index, bool loop) {
    // A repeat of the last accepted index returns at once, so asking again for the song being
    // previewed does not restart it.
    if (index == idOldPlaying) return;
    if (!dataSong || index < 0 || static_cast<std::size_t>(index) >= dataSong->songs.size()) {
        engine::LogError("SoundManager: no song " + std::to_string(index) + " in the catalogue");
        return;
    }
    idOldPlaying = index;
    engine::AudioSource* player = music.Get();
    if (player == nullptr) return;
    const Song& song = dataSong->songs[static_cast<std::size_t>(index)];
    player->SetClip(song.audioClip);
    // A preview plays at the loudness the level plays the song at.
    player->SetGainDecibels(song.gainDb);
    player->Play();
    player->SetLoop(loop);
}

void SoundManager::PauseMusic() {
    if (engine::AudioSource* player = music.Get()) player->Pause();
}
void SoundManager::UnPauseMusic() {
    if (engine::AudioSource* player = music.Get()) player->UnPause();
}
void SoundManager::StopMusic() {
    if (engine::AudioSource* player = music.Get()) player->Stop();
}

}  // namespace starhop

namespace starhop {

void SoundManager::PlayEffect(SoundEffect effect, double delaySeconds) {
    SoundManager* holder = Instance();
    if (holder == nullptr) return;
    // The enum value is the slot number: Star, the fourth name, plays effects[3]. The slots must
    // be filled in enum order.
    if (engine::AudioSource* player = holder->effects[static_cast<std::size_t>(effect)].Get())
        player->PlayIn(delaySeconds);
}

float SoundManager::MusicVolume() { return Clamped(engine::PlayerPrefs::GetFloat(kMusicVolumeKey, 1.0F)); }
float SoundManager::EffectsVolume() { return Clamped(engine::PlayerPrefs::GetFloat(kEffectsVolumeKey, 1.0F)); }

void SoundManager::SetMusicVolume(float volume) {
    // Behind: a slider sets this every frame of a drag, which must not wait for the disk.
    engine::PlayerPrefs::SetFloatBehind(kMusicVolumeKey, Clamped(volume));
    // ApplyVolumes reads the settings instead of taking an argument, so the new value has to be
    // stored before this call.
    if (SoundManager* holder = Instance()) holder->ApplyVolumes();
    MusicManager::ApplyVolume();
}

void SoundManager::SetEffectsVolume(float volume) {
    engine::PlayerPrefs::SetFloatBehind(kEffectsVolumeKey, Clamped(volume));
    if (SoundManager* holder = Instance()) holder->ApplyVolumes();
}

void SoundManager::ApplyVolumes() {
    if (engine::AudioSource* player = music.Get()) player->SetVolume(MusicVolume());
    const float effectsVolume = EffectsVolume();
    for (const auto& effect : effects) {
        if (engine::AudioSource* player = effect.Get()) player->SetVolume(effectsVolume);
    }
}

}  // namespace starhop
