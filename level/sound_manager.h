#pragma once
// Carries the song catalogue from scene to scene and plays song previews, menu music and the
// sound effects. The first holder created stays in charge; a later one removes its own component.
// The music and effects volumes are settings of the player, stored in the settings store.
#include <array>
#include <memory>

#include "engine/audio_source.h"
#include "engine/handle.h"
#include "level/song.h"
#include "level/sound_effect.h"

namespace starhop {

class SoundManager : public engine::Component {
public:
    [[nodiscard]] static SoundManager* Instance() { return instance_.Get(); }
    static void SetInstance(SoundManager* value) { instance_ = engine::Handle<SoundManager>(value); }

    std::shared_ptr<const DataSong> dataSong;
    engine::Handle<engine::AudioSource> buttonClick;
    engine::Handle<engine::AudioSource> music;
    int idOldPlaying = -1;
    // One player per effect, its clip set once, so playing one never loads or allocates.
    std::array<engine::Handle<engine::AudioSource>, kSoundEffectCount> effects;

    void Awake() override;
    void PlayMusic(int index, bool loop);
    void PauseMusic();
    void UnPauseMusic();
    void StopMusic();

    // Plays an effect on the live holder; nothing when there is none or the effect has no file.
    // With a delay its sound starts that much later, to the sample: a judgement on its beat.
    static void PlayEffect(SoundEffect effect, double delaySeconds = 0);
    // Stored volumes in [0, 1] (1 when never set), applied to the music and effect players.
    [[nodiscard]] static float MusicVolume();
    [[nodiscard]] static float EffectsVolume();
    static void SetMusicVolume(float volume);
    static void SetEffectsVolume(float volume);
    // Puts the stored volumes on this holder's players.
    void ApplyVolumes();

private:
    static inline engine::Handle<SoundManager> instance_;
};

}  // namespace starhop
