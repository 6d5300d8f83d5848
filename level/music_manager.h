#pragma once
// The level's music player: every operation passes straight to the audio player on its object.
#include <string>

#include "engine/handle.h"
#include "level/seams/audio_source_seam.h"
#include "services/singletons.h"

namespace starhop {

class MusicManager : public SceneSingleton<MusicManager> {
public:
    engine::Handle<AudioSourceSeam> audioSource;

    void Awake() override;
    void SetSongClip(const std::string& songClip);
    void SettimeAudio(float time);
    void Play();
    void Pause();
    void Resume();
    void Stop();
};

}  // namespace starhop
