#pragma once
// Audio player component: one clip on one voice of the installed audio backend. Playing voices
// move on in the Time phase of every frame that game time runs (not while an ad suspends the
// game), so by Update a source's time() is this frame's song position.
//
// Install the backend (SetAudioBackend) before creating sources: a source keeps the voice it
// got from the backend that was installed then.
//
// While a full-screen ad covers the game (the frame loop is suspended) every source is held
// silent: the ones that were playing go on when the ad closes, and one started meanwhile starts
// then. A source paused or stopped by the game stays so.
#include <memory>

#include "engine/audio_backend.h"
#include "engine/audio_clip.h"
#include "engine/component.h"
#include "engine/render_list.h"

namespace engine {

class AudioSource final : public Component {
public:
    AudioSource() = default;
    ~AudioSource() override;
    AudioSource(const AudioSource&) = delete;
    AudioSource& operator=(const AudioSource&) = delete;

    // Starts the clip when the object becomes active (again).
    bool playOnAwake = false;

    // A new clip stops the source and puts it at 0.
    void SetClip(std::shared_ptr<const AudioClip> clip);
    [[nodiscard]] const std::shared_ptr<const AudioClip>& clip() const { return clip_; }

    // Plays from the seek position (0 unless SetTime moved it); on a playing or paused source
    // starts over from 0. Without a clip, or on an inactive object or disabled source, it logs a
    // warning and plays nothing.
    void Play();
    // Play with its sound starting `delaySeconds` from now (sample-exact on a device, up to
    // AudioBackend::kMaxPlayDelaySeconds; at once headless): a sound that falls between frames.
    void PlayIn(double delaySeconds);
    void Pause();
    // Continues a paused source where it was.
    void UnPause();
    // Ends playing and goes back to 0.
    void Stop();

    // Playback position in seconds; SetTime seeks (clamped to the clip) and keeps playing.
    [[nodiscard]] float time() const;
    [[nodiscard]] double timeAsDouble() const;
    // What the listener hears now: the position and the device's output latency.
    [[nodiscard]] AudioBackend::PlaybackPoint playbackPoint() const;
    void SetTime(float seconds);

    [[nodiscard]] bool loop() const { return loop_; }
    void SetLoop(bool loop);
    // In [0, 1]: the player's volume setting.
    [[nodiscard]] float volume() const { return volume_; }
    void SetVolume(float volume);
    // A loudness correction of the clip being played (a song's "gainDb"), in decibels: the voice
    // plays at volume x gain, up to kMaxVoiceGain.
    [[nodiscard]] float gainDecibels() const { return gainDecibels_; }
    void SetGainDecibels(float decibels);
    // What the voice plays at: volume x gain, capped.
    [[nodiscard]] float outputVolume() const;

    // False when paused, stopped or at the end of a clip that does not loop.
    [[nodiscard]] bool isPlaying() const;
    [[nodiscard]] bool isPaused() const;

    void OnEnable() override;
    void OnDisable() override;

    // Frame loop only: holds every enabled source silent while an ad covers the game (true), and
    // lets the held ones go on (false).
    static void HoldAll(bool hold);

private:
    template <class>
    friend class RenderList;
    AudioVoiceId Voice();
    [[nodiscard]] const AudioBackend* BackendOfVoice() const;
    static void EnsureFrameSystem();
    // Tells the song clock when its song moved.
    void NoteJump() const;
    void ApplyVolume();
    // Keeps a voice that was just started or resumed silent until the hold ends.
    void HoldIfHeld();

    std::shared_ptr<const AudioClip> clip_;
    AudioBackend* backend_ = nullptr;  // the backend that gave out voice_
    AudioVoiceId voice_;
    bool loop_ = false;
    float volume_ = 1;
    float gainDecibels_ = 0;
    bool heldByAd_ = false;
    std::size_t renderListIndex_ = RenderList<AudioSource>::kNone;
    static inline int frameSystem_ = 0;
    static inline bool holding_ = false;
};

}  // namespace engine
