#pragma once
// Carries the song catalogue from scene to scene and plays song previews and menu music. The
// first holder created stays in charge; a later one removes its own component.
#include <memory>

#include "engine/handle.h"
#include "engine/audio_source.h"
#include "level/song.h"

namespace starhop {

class SoundManager : public engine::Component {
public:
    [[nodiscard]] static SoundManager* Instance() { return instance_.Get(); }
    static void SetInstance(SoundManager* value) { instance_ = engine::Handle<SoundManager>(value); }

    std::shared_ptr<const DataSong> dataSong;
    engine::Handle<engine::AudioSource> buttonClick;
    engine::Handle<engine::AudioSource> music;
    int idOldPlaying = -1;

    void Awake() override;
    void PlayMusic(int index, bool loop);
    void PauseMusic();
    void UnPauseMusic();
    void StopMusic();

private:
    static inline engine::Handle<SoundManager> instance_;
};

}  // namespace starhop
