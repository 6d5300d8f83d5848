#pragma once
// The level's music player: every operation passes to the audio player on its object; Play on a
// paused player (after a death and a continue) goes on from where the continue put it.
#include <memory>

#include "engine/audio_clip.h"

#include "engine/audio_source.h"
#include "engine/handle.h"
#include "services/singletons.h"

namespace starhop {

class MusicManager : public SceneSingleton<MusicManager> {
public:
    engine::Handle<engine::AudioSource> audioSource;

    void Awake() override;
    void SetSongClip(std::shared_ptr<const engine::AudioClip> songClip);
    // The song's loudness gain (Song::gainDb), so every song plays at one loudness.
    void SetSongGainDb(float gainDb);
    void SettimeAudio(float time);
    void Play();
    void Pause();
    void Resume();
    void Stop();
    // Puts the stored music volume on the live level's player, if there is one.
    static void ApplyVolume();
};

}  // namespace starhop
