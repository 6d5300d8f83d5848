#include "level/sound_manager.h"

#include "engine/game_object.h"
#include "engine/log.h"

namespace starhop {

void SoundManager::Awake() {
    if (Instance() == nullptr) {
        SetInstance(this);
        engine::DontDestroyOnLoad(transform().root().gameObject());
    } else if (Instance() != this) {
        engine::Destroy(*this);
    }
}

void SoundManager::PlayMusic(int index, bool loop) {
    if (index == idOldPlaying) return;
    if (!dataSong || index < 0 || static_cast<std::size_t>(index) >= dataSong->songs.size()) {
        engine::LogError("SoundManager: no song " + std::to_string(index) + " in the catalogue");
        return;
    }
    idOldPlaying = index;
    engine::AudioSource* player = music.Get();
    if (player == nullptr) return;
    player->SetClip(dataSong->songs[static_cast<std::size_t>(index)].audioClip);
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
