#include "level/music_manager.h"

namespace starhop {

void MusicManager::Awake() { audioSource = engine::Handle<AudioSourceSeam>(GetComponent<AudioSourceSeam>()); }

void MusicManager::SetSongClip(const std::string& songClip) {
    if (AudioSourceSeam* source = audioSource.Get()) source->clip = songClip;
}
void MusicManager::SettimeAudio(float time) {
    if (AudioSourceSeam* source = audioSource.Get()) source->SetTime(time);
}
void MusicManager::Play() {
    if (AudioSourceSeam* source = audioSource.Get()) source->Play();
}
void MusicManager::Pause() {
    if (AudioSourceSeam* source = audioSource.Get()) source->Pause();
}
void MusicManager::Resume() {
    if (AudioSourceSeam* source = audioSource.Get()) source->UnPause();
}
void MusicManager::Stop() {
    if (AudioSourceSeam* source = audioSource.Get()) source->Stop();
}

}  // namespace starhop
