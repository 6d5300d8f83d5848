#include "level/music_manager.h"

#include "engine/game_object.h"
#include "engine/music_clock.h"
#include "level/sound_manager.h"

namespace starhop {

void MusicManager::Awake() {
    audioSource = engine::Handle<engine::AudioSource>(GetComponent<engine::AudioSource>());
    // The level runs on its song: in a window, game time follows what the player hears.
    if (engine::AudioSource* source = audioSource.Get()) engine::MusicClock::Follow(*source);
}

void MusicManager::SetSongClip(std::shared_ptr<const engine::AudioClip> songClip) {
    if (engine::AudioSource* source = audioSource.Get()) {
        source->SetClip(std::move(songClip));
        source->SetVolume(SoundManager::MusicVolume());
    }
}

void MusicManager::SetSongGainDb(float gainDb) {
    if (engine::AudioSource* source = audioSource.Get()) source->SetGainDecibels(gainDb);
}

void MusicManager::ApplyVolume() {
    // Looked up, not Instance(): setting a volume outside a level must not create a player.
    MusicManager* live = engine::FindFirstObjectByType<MusicManager>();
    if (live == nullptr) return;
    if (engine::AudioSource* source = live->audioSource.Get()) source->SetVolume(SoundManager::MusicVolume());
}
void MusicManager::SettimeAudio(float time) {
    if (engine::AudioSource* source = audioSource.Get()) source->SetTime(time);
}
void MusicManager::Play() {
    engine::AudioSource* source = audioSource.Get();
    if (source == nullptr) return;
    // After a death the music is paused and the continue seeks it to the landing point; starting
    // a paused source over would put the song back at 0 while the runner is at that point.
    if (source->isPaused()) {
        source->UnPause();
    } else {
        source->Play();
    }
}
void MusicManager::Pause() {
    if (engine::AudioSource* source = audioSource.Get()) source->Pause();
}
void MusicManager::Resume() {
    if (engine::AudioSource* source = audioSource.Get()) source->UnPause();
}
void MusicManager::Stop() {
    if (engine::AudioSource* source = audioSource.Get()) source->Stop();
}

}  // namespace starhop
